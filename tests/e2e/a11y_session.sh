# Sourced first by a test that reads the program through AT-SPI: runs the
# calling script again (same arguments) on a private session bus, with the
# devices of A11Y_MOCK_DEVICES if set (mock_devices.cpp's launcher: a
# BME280 and a camera without a torch); exits 77 (skip) when a piece is
# missing. Once inside, a11y_start_bus (after e2e_lib.sh) starts the
# accessibility bus as a desktop session does.
A11Y_LAUNCHER=/usr/libexec/at-spi-bus-launcher
A11Y_WRAP=()
if [ -n "${A11Y_MOCK_DEVICES:-}" ]; then
  # The devices' launcher is no subject of the leak check; the program is,
  # unwound through GTK (see leak_suppressions.txt).
  A11Y_WRAP=(env "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"
    umockdev-wrapper "$A11Y_MOCK_DEVICES" --device "$(dirname "${BASH_SOURCE[0]}")/bme280.umockdev" --camera-without-torch --
    env "ASAN_OPTIONS=${ASAN_OPTIONS:-verify_asan_link_order=0:detect_leaks=1}:fast_unwind_on_malloc=0")
fi
if [ -z "${VELORIA_E2E_A11Y_SESSION:-}" ]; then
  if [ -n "${A11Y_MOCK_DEVICES:-}" ]; then
    command -v umockdev-wrapper >/dev/null || { echo "SKIP: umockdev-wrapper is not installed" >&2; exit 77; }
  fi
  for tool in dbus-run-session dbus-send xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed" >&2; exit 77; }
  done
  [ -x "$A11Y_LAUNCHER" ] || { echo "SKIP: $A11Y_LAUNCHER is missing (at-spi2-core)" >&2; exit 77; }
  # The distribution's Python, which has pyatspi, not a user's own.
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is missing" >&2; exit 77; }
  VELORIA_E2E_A11Y_SESSION=1 exec dbus-run-session -- ${A11Y_WRAP[@]+"${A11Y_WRAP[@]}"} bash "$0" "$@"
fi

# The launcher owns its name, gives its bus's address, and that bus answers:
# asked in that order, so that D-Bus activation never starts a second
# launcher and the reader never meets a bus still starting (it aborts then).
a11y_bus_ready() {
  local address
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true' || return 1
  address=$(dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null |
    sed -n 's/^ *string "\(unix:.*\)"$/\1/p')
  [ -n "$address" ] &&
    dbus-send --bus="$address" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetId >/dev/null 2>&1
}

a11y_start_bus() {
  "$A11Y_LAUNCHER" --launch-immediately 2>"$E2E_WORK/bus-launcher.log" &
  local launcher=$!
  E2E_CLEANUPS+=("kill $launcher 2>/dev/null; wait $launcher 2>/dev/null")
  e2e_wait_until 10 a11y_bus_ready || e2e_fail "no accessibility bus within 10 s: $(cat "$E2E_WORK/bus-launcher.log")"
}

# a11y_read STEP...: the reader's steps against the started window.
a11y_read() {
  timeout 90 /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/accessibility_reader.py" "$E2E_WINDOW" "$E2E_WORK" "$@" ||
    e2e_fail "the accessible tree is not as expected"
}
