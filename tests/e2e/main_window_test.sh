#!/usr/bin/env bash
# The program opens one window "Veloria" with a 401 × 568 client area, and a
# window manager's close request ends it with exit code 0. It asks the
# window manager for a dark title bar.
#   main_window_test.sh VELORIA-EXE VELORIA-XCLOSE   (run under with-xvfb.sh)
set -uo pipefail
exe=$1
xclose=$2
log=$(mktemp)
trap 'kill "$pid" 2>/dev/null; rm -f "$log"' EXIT

"$exe" 2>"$log" &
pid=$!
fail() {
  echo "FAIL: $*" >&2
  echo "--- program's stderr:" >&2
  cat "$log" >&2
  exit 1
}

windows=$(timeout 30 xdotool search --sync --onlyvisible --name '^Veloria$') || fail "no window named Veloria within 30 s"
[ "$(echo "$windows" | wc -l)" -eq 1 ] || fail "more than one window named Veloria: $windows"
window=$windows

info=$(xwininfo -id "$window") || fail "xwininfo could not read window $window"
width=$(echo "$info" | awk '/^ *Width:/ {print $2}')
height=$(echo "$info" | awk '/^ *Height:/ {print $2}')
[ "$width" = 401 ] && [ "$height" = 568 ] || fail "client area is ${width} × ${height}, not 401 × 568"

# The window manager draws the title bar: it is asked for the dark variant.
variant=$(xprop -id "$window" _GTK_THEME_VARIANT) || fail "xprop could not read _GTK_THEME_VARIANT"
[[ $variant == *'"dark"'* ]] || fail "the window asks for no dark title bar: $variant"

"$xclose" "$window" || fail "could not send WM_DELETE_WINDOW"
timeout 20 tail --pid="$pid" -f /dev/null || fail "the program did not exit within 20 s of the close request"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit code $status, not 0"
echo "PASS: window 401 × 568 opened and closed, exit code 0"
