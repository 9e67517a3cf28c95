#!/usr/bin/env bash
# arm64 stage: cross builds the program and its tests against an arm64
# sysroot (made once and cached), runs the unit and render tests under
# qemu-user, starts the arm64 program's window under Xvfb through qemu and
# closes it, and checks the arm64 Debian package (its Depends found by
# dpkg-shlibdeps among the arm64 libraries' packages, and lintian).
# No sanitizers here: they are unreliable under qemu-user, and the native
# stage runs the same tests with them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh base packages arm64
sysroot=$(bash tools/arm64/sysroot.sh)
VELORIA_PACKAGE_TESTS=ON bash tools/package.sh arm64
build=build-package-arm64
deb=$(ls dist/veloria_*_arm64.deb)

echo "--- unit and render tests under qemu-aarch64-static"
tests/e2e/with-xvfb.sh bash tools/arm64/run-tests.sh "$sysroot" "$build"

echo "--- the arm64 program's window through qemu"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/xclose" tools/x11-close-window.c -lX11
tests/e2e/with-xvfb.sh bash tools/check-window.sh "$work/xclose" qemu-aarch64-static -L "$sysroot" "$build/app/veloria"

echo "--- $deb"
file -b "$build/app/veloria" | grep -q 'ARM aarch64' || { echo "FAIL: the program is not an arm64 executable" >&2; exit 1; }
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
# dpkg-shlibdeps names a package for every library the program needs, or
# fails: the ones it must find among the sysroot's arm64 packages.
for lib in libc6 libgtk-4-1 libgps28 libcairo2 libstdc++6; do
  [[ ", $depends" == *", $lib "* ]] || { echo "FAIL: Depends lacks $lib" >&2; exit 1; }
done
[ "$(dpkg-deb --field "$deb" Architecture)" = arm64 ] || { echo "FAIL: the package is not for arm64" >&2; exit 1; }
bash tools/lintian-check.sh "$deb"
