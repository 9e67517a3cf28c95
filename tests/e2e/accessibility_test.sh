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
launcher=/usr/libexec/at-spi-bus-launcher

if [ -z "${VELORIA_E2E_A11Y_SESSION:-}" ]; then
  for tool in dbus-run-session dbus-send umockdev-wrapper xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed" >&2; exit 77; }
  done
  [ -x "$launcher" ] || { echo "SKIP: $launcher is missing (at-spi2-core)" >&2; exit 77; }
  # The distribution's Python, which has pyatspi, not a user's own.
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is missing" >&2; exit 77; }
  # A session of its own, and devices of its own around the program.
  VELORIA_E2E_A11Y_SESSION=1 ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=0" exec dbus-run-session -- \
    umockdev-wrapper "$mock" --device "$here/bme280.umockdev" --camera-without-torch -- bash "$0" "$@"
fi

. "$here/e2e_lib.sh"

"$launcher" --launch-immediately 2>"$E2E_WORK/bus-launcher.log" &
bus_launcher=$!
E2E_CLEANUPS+=("kill $bus_launcher 2>/dev/null; wait $bus_launcher 2>/dev/null")
# Asked without starting it through D-Bus activation.
bus_ready() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
e2e_wait_until 10 bus_ready || e2e_fail "no accessibility bus within 10 s: $(cat "$E2E_WORK/bus-launcher.log")"

e2e_start "$exe"
timeout 90 /usr/bin/python3 "$here/accessibility_reader.py" "$E2E_WINDOW" "$E2E_WORK" \
  switches tab night weather torch-error || e2e_fail "the accessible tree is not as expected"
e2e_close "$xclose"
echo "PASS: the window read through AT-SPI: switches in Tab order, toggled by actions, readout and error dialog read"
