#!/usr/bin/env bash
# A screen reader's view of the real program: on a private session bus with
# its own accessibility bus, a real AT-SPI client (pyatspi) finds the window
# "Veloria" and its four switches in Tab order, toggles the night light (the
# screen turns red), the weather readout (a mocked BME280's temperature is
# read from its label) and the torch of a camera that has none (the error
# dialog's text is read and its OK button pressed).
#   accessibility_test.sh VELORIA-EXE VELORIA-XCLOSE MOCK-DEVICES   (under with-xvfb.sh)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$1
xclose=$2
mock=$3

if [ -z "${VELORIA_E2E_A11Y_SESSION:-}" ]; then
  command -v umockdev-wrapper >/dev/null || { echo "SKIP: umockdev-wrapper is not installed" >&2; exit 77; }
fi
# The devices' launcher is no subject of the leak check; the program is.
A11Y_WRAP=(env "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"
  umockdev-wrapper "$mock" --device "$here/bme280.umockdev" --camera-without-torch --
  env "ASAN_OPTIONS=${ASAN_OPTIONS:-verify_asan_link_order=0:detect_leaks=1}")
. "$here/a11y_session.sh"
. "$here/e2e_lib.sh"

a11y_start_bus
e2e_start "$exe"
a11y_read switches tab night weather torch-error
e2e_close "$xclose"
echo "PASS: the window read through AT-SPI: switches in Tab order, toggled by actions, readout and error dialog read"
