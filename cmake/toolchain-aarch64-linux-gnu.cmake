# Cross build for 64-bit ARM Linux (Debian 12 arm64, the Raspberry Pi's
# 64-bit OS) with Debian's crossbuild-essential-arm64 compiler, against a
# sysroot of arm64 libraries (tools/arm64/sysroot.sh makes one).
# Usage: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux-gnu.cmake
#              -DVELORIA_SYSROOT=/path/to/sysroot ...
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VELORIA_SYSROOT "$ENV{VELORIA_SYSROOT}" CACHE PATH "The arm64 sysroot")
if(NOT IS_DIRECTORY "${VELORIA_SYSROOT}/usr/lib/aarch64-linux-gnu")
  message(FATAL_ERROR "VELORIA_SYSROOT ('${VELORIA_SYSROOT}') is not an arm64 sysroot: run tools/arm64/sysroot.sh")
endif()
# try_compile projects see only what is listed here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELORIA_SYSROOT)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_STRIP aarch64-linux-gnu-strip CACHE FILEPATH "")
set(CMAKE_SYSROOT "${VELORIA_SYSROOT}")
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_FIND_ROOT_PATH "${VELORIA_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the sysroot's .pc files and prefixes their paths with it.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${VELORIA_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${VELORIA_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${VELORIA_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Tests and discovery run the arm64 programs through qemu, against the
# sysroot's libraries.
find_program(VELORIA_QEMU qemu-aarch64-static)
if(VELORIA_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${VELORIA_QEMU};-L;${VELORIA_SYSROOT}")
endif()
