#!/usr/bin/env bash
# Builds the Debian package into dist/: veloria_<version>_amd64.deb.
# Usage: package.sh [amd64]
# Files carry the time of the last commit (SOURCE_DATE_EPOCH), so two builds
# of one commit give the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
arches=("$@")
[ ${#arches[@]} -gt 0 ] || arches=(amd64)

groups=(base packages)
[[ " ${arches[*]} " != *" arm64 "* ]] || groups+=(arm64)
bash tools/install-deps.sh "${groups[@]}"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH
# Debian's hardening flags; the build folder's path stays out of the binary.
hardening="-O2 -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -ffile-prefix-map=$root=."
mkdir -p dist

for arch in "${arches[@]}"; do
  build=$root/build-package-$arch
  config=(-DCMAKE_BUILD_TYPE=Release -DVELORIA_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
          "-DCMAKE_CXX_FLAGS=$hardening" "-DCMAKE_C_FLAGS=$hardening"
          "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro -Wl,-z,now")
  shlibdeps_env=()
  case $arch in
    amd64) ;;
    arm64)
      sysroot=$(bash tools/arm64/sysroot.sh)
      config+=(-DCMAKE_TOOLCHAIN_FILE=$root/cmake/toolchain-aarch64-linux-gnu.cmake -DVELORIA_SYSROOT="$sysroot")
      # dpkg-shlibdeps reads the arm64 ELF with the arm64 objdump, looks for
      # the libraries in the sysroot (CPack passes the private dirs as -l) and
      # asks the sysroot's dpkg database which packages own them.
      shlibdeps_env=(DEB_HOST_ARCH=arm64 DPKG_ADMINDIR="$sysroot/var/lib/dpkg")
      config+=("-DCPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS=$sysroot/usr/lib/aarch64-linux-gnu;$sysroot/lib/aarch64-linux-gnu")
      ;;
    *) echo "package.sh: unknown architecture '$arch' (amd64, arm64)" >&2; exit 2 ;;
  esac
  cmake -S . -B "$build" -G Ninja "${config[@]}" >/dev/null
  nice -n 10 cmake --build "$build" -j2
  rm -rf "$build/_CPack_Packages" "$build"/veloria_*.deb
  (cd "$build" && env "${shlibdeps_env[@]}" cpack -G DEB >/dev/null)
  rm -f dist/veloria_*_"$arch".deb
  cp "$build"/veloria_*_"$arch".deb dist/
  ls dist/veloria_*_"$arch".deb
done
