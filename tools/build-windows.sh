#!/usr/bin/env bash
# Sets up and cross-builds the 64-bit Windows program (Release) with
# mingw-w64 into build-windows/, leaving the program and its installer:
#   build-windows/app/veloria.exe
#   build-windows/veloria-1.0.0-x64.msi
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh windows
cmake --preset windows >/dev/null
cmake --build build-windows
echo "Program:   $PWD/build-windows/app/veloria.exe"
echo "Installer: $(ls "$PWD"/build-windows/veloria-*-x64.msi)"
