#!/usr/bin/env bash
# One window per user session: with a session bus, a second start (with or
# without -n) brings the first window forward, gives it the focus and ends
# with code 0 without a window of its own; without a session bus each start
# opens its own window, as before.
#   single_instance_test.sh VELORIA-EXE VELORIA-XCLOSE   (under with-xvfb.sh)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/without_cameras.sh"
. "$here/e2e_lib.sh"
exe=$1
xclose=$2
e2e_need xdotool xwininfo dbus-run-session

windows_named_veloria() { xdotool search --onlyvisible --name '^Veloria$' 2>/dev/null | wc -l; }
two_windows() { [ "$(windows_named_veloria)" -eq 2 ]; }
first_window_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$E2E_WINDOW" ]; }

if [ -z "${E2E_IN_SESSION:-}" ]; then
  # No session bus (with-xvfb.sh's own setting): two starts, two windows.
  e2e_start "$exe"
  first_pid=$E2E_PID first_window=$E2E_WINDOW
  VELORIA_TRACE_STARTUP=1 timeout "$E2E_LIFELINE" "$exe" 2>"$E2E_WORK/second.log" &
  second_pid=$!
  e2e_wait_until 30 two_windows || e2e_fail "without a session bus the second start opened no window"
  second_window=$(xdotool search --onlyvisible --name '^Veloria$' | grep -vx "$first_window" | head -n1)
  E2E_PID=$second_pid E2E_WINDOW=$second_window
  e2e_wait_until 30 grep -q '^veloria-first-frame' "$E2E_WORK/second.log" || e2e_fail "the second window drew nothing"
  e2e_close "$xclose"
  E2E_PID=$first_pid E2E_WINDOW=$first_window
  e2e_close "$xclose"
  echo "without a session bus: two starts, two windows, both closed with code 0"
  # The same machine with a session bus of its own.
  E2E_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v -e '^dbus-daemon' -e SpiRegistry >&2)
fi

e2e_start "$exe"
root=$(xwininfo -root | awk '/Window id:/ {print $4}')
for args in "" "-n"; do
  # The focus elsewhere, so that giving it back shows.
  xdotool windowfocus "$root" 2>/dev/null
  status=0
  ASAN_OPTIONS=${ASAN_OPTIONS:-verify_asan_link_order=0} timeout 20 "$exe" $args 2>"$E2E_WORK/second.log" || status=$?
  [ "$status" -eq 0 ] || { cat "$E2E_WORK/second.log" >&2; e2e_fail "second start '$args': exit code $status, not 0"; }
  grep -qE 'ERROR: (Address|Undefined|Leak)Sanitizer|runtime error:' "$E2E_WORK/second.log" &&
    { cat "$E2E_WORK/second.log" >&2; e2e_fail "second start '$args': sanitizer report"; }
  [ "$(windows_named_veloria)" -eq 1 ] || e2e_fail "second start '$args' opened a window of its own"
  e2e_wait_until 10 first_window_focused ||
    e2e_fail "second start '$args' did not bring the first window forward (focus on $(xdotool getwindowfocus))"
  kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the first program ended"
done
e2e_close "$xclose"
echo "with a session bus: second starts ended with code 0 and focused the first window"
