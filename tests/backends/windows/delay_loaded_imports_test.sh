#!/usr/bin/env bash
# The executable must start on Windows "N" editions, which lack Media
# Foundation, on systems without the sensor or location services, and where
# UI Automation's core is missing: none of their DLLs may be in its import
# table (they are loaded at run time or reached through COM).
#   delay_loaded_imports_test.sh VELORIA-EXE
set -uo pipefail
objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" >/dev/null || { echo "no $objdump; skipping"; exit 77; }
imports=$("$objdump" -p "$1" | awk '/DLL Name:/ {print tolower($3)}') || exit 1
[ -n "$imports" ] || { echo "FAIL: no import table read from $1"; exit 1; }
status=0
for dll in mfplat.dll mf.dll mfreadwrite.dll sensorsapi.dll locationapi.dll uiautomationcore.dll; do
  if grep -qx "$dll" <<<"$imports"; then
    echo "FAIL: the executable imports $dll"
    status=1
  fi
done
[ $status -ne 0 ] || echo "imports: $(tr '\n' ' ' <<<"$imports")"
exit $status
