#!/usr/bin/env bash
# Sets up and cross-builds the 64-bit Windows program (Release) with
# mingw-w64 into build-windows/, leaving the program and its installer:
#   build-windows/app/veloria.exe
#   build-windows/veloria-1.0.0-x64.msi
# Both are signed when a certificate is given (see tools/sign-windows.sh):
#   VELORIA_SIGN_CERT=cert.pem VELORIA_SIGN_KEY=key.pem bash tools/build-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh windows
cmake --preset windows >/dev/null
cmake --build build-windows
if [ -n "${VELORIA_SIGN_CERT:-}${VELORIA_SIGN_PKCS12:-}" ]; then
  # The program first, then the installer made again around it.
  bash tools/sign-windows.sh build-windows/app/veloria.exe
  cmake --build build-windows --target veloria_msi
  bash tools/sign-windows.sh build-windows/veloria-*-x64.msi
else
  bash tools/sign-windows.sh
fi
echo "Program:   $PWD/build-windows/app/veloria.exe"
echo "Installer: $(ls "$PWD"/build-windows/veloria-*-x64.msi)"
