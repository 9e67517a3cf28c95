#!/usr/bin/env bash
# A packaged program, started as a user starts it, shows its window "Veloria"
# under the program's id (WM_CLASS org.veloria.Veloria, which the desktop
# entry's StartupWMClass names) and exits 0 on a window manager's close.
#   check-window.sh XCLOSE PROGRAM [ARGS...]   (run under tests/e2e/with-xvfb.sh)
# PROGRAM may be an emulator with its arguments (qemu-aarch64-static -L ...).
# With VELORIA_EXPECT_ICON=1 (the package installed) the window must also
# carry the icon that its icon name finds in the hicolor theme.
set -uo pipefail
. "$(dirname "$0")/../tests/e2e/common.sh"
xclose=$1
shift
id=org.veloria.Veloria
log=$(mktemp)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; rm -f "$log"' EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- program's stderr:" >&2
  cat "$log" >&2
  exit 1
}

start=$(date +%s%N)
"$@" 2>"$log" &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Veloria$' | head -n1) && [ -n "$window" ] \
  || fail "no window named Veloria within 60 s"
echo "window shown after $(( ($(date +%s%N) - start) / 1000000 )) ms"
class=$(xprop -id "$window" WM_CLASS) || fail "xprop could not read WM_CLASS"
[[ $class == *"\"$id\""* ]] || fail "WM_CLASS is $class, without $id"
if [ "${VELORIA_EXPECT_ICON:-0}" = 1 ]; then
  # GTK sets the icon from the theme a moment after the window maps: give it
  # a few seconds. grep reads all of xprop's output (no -q): quitting early
  # would fail xprop with SIGPIPE, and pipefail the whole check.
  has_icon() { [[ $(xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -a 'Icon (') == *'Icon (48 x 48)'* ]]; }
  for _ in $(seq 50); do has_icon && break; sleep 0.2; done
  has_icon || fail "the window has no 48 × 48 icon: its icon name finds no installed icon"
  echo "the window's icon comes from the installed theme icon $id"
fi

close_and_wait "$pid" 30 window_close "$window" "$xclose" ||
  fail "the program did not exit within 30 s of the close request (or it could not be sent)"
pid=
[ "$CLOSED_STATUS" -eq 0 ] || fail "exit code $CLOSED_STATUS, not 0"
echo "PASS: window Veloria ($class) opened and closed, exit code 0"
