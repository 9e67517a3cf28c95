#!/usr/bin/env bash
# Runs a command against a private X server and stops the server afterwards:
#   with-xvfb.sh CMD [ARGS...]
# The server takes the first free display number (Xvfb -displayfd); the
# command gets no session bus. Exits with the command's code, or 77 (a skip
# for CTest) when Xvfb is missing.
set -uo pipefail

if ! command -v Xvfb >/dev/null; then
  echo "with-xvfb.sh: Xvfb is not installed; skipping" >&2
  exit 77
fi

workdir=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$workdir/display" 2>"$workdir/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$workdir/display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "with-xvfb.sh: Xvfb did not start:" >&2
    cat "$workdir/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
if [ ! -s "$workdir/display" ]; then
  echo "with-xvfb.sh: Xvfb gave no display number within 5 s" >&2
  exit 1
fi

export DISPLAY=":$(head -n1 "$workdir/display")"
unset WAYLAND_DISPLAY
# No session bus: neither the desktop's (its screen reader would meet the
# program under test) nor one that GLib would start through X11 with
# dbus-launch, and GTK an accessibility bus with it. A test that wants one
# makes its own (dbus-run-session).
export DBUS_SESSION_BUS_ADDRESS="unix:path=$workdir/no-session-bus"
unset AT_SPI_BUS_ADDRESS
"$@"
exit $?
