# The Debian package: `cpack -G DEB` in a build folder configured with
# CMAKE_INSTALL_PREFIX=/usr (tools/package.sh does both).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veloria)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Veloria developers <dev@veloria.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS gpsd)
# Depends: the packages of the shared libraries the program links, as
# dpkg-shlibdeps finds them (for a cross build, tools/test-arm64.sh points it
# at the sysroot's libraries and dpkg database).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "torch, red night light, GPS and weather at the telescope")
set(CPACK_PACKAGE_DESCRIPTION "Veloria is a small desktop tool for the amateur astronomer observing at
night. Its one dark window keeps the eyes' night vision and offers four
switches: the camera's lamp as a torch (V4L2), a translucent red night light
over the window, the position from a GPS receiver read by gpsd, and the
temperature, pressure and humidity from the kernel's IIO sensors.")

# The architecture of the target, not of the build machine.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
endif()
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
