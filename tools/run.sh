#!/usr/bin/env bash
# Sets up, builds (Release, in build-run, without the tests) and starts the
# program.
# Installs only what building and running need (tools/deps/run.txt); the
# test tooling stays with tools/test.sh. Arguments go to the program
# (bash tools/run.sh --night-light).
# On a desktop the program simply runs. Without any display (no DISPLAY, no
# WAYLAND_DISPLAY) it runs on a private X server: the script waits for the
# window, saves a screenshot of it, closes it as a window manager would, and
# exits with the program's exit code.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash tools/install-deps.sh run
build=$root/build-run
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELORIA_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target veloria
exe=$build/app/veloria

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "run.sh: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
echo "No display: running on a private X server $DISPLAY"

# A window manager's close request (WM_DELETE_WINDOW), built here: the
# test suite's own copy of it is not built without the tests.
cc -O2 -o "$work/xclose" tools/x11-close-window.c -lX11

# The start-up trace is for this script; the program's own messages pass.
program_messages() { grep -v -e '^veloria-first-' -e 'Unable to acquire session bus' -e '^$' "$work/stderr" >&2 || true; }

VELORIA_TRACE_STARTUP=1 "$exe" "$@" 2>"$work/stderr" &
app_pid=$!
window=
for _ in $(seq 1 300); do
  window=$(xdotool search --onlyvisible --name '^Veloria$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
  if ! kill -0 "$app_pid" 2>/dev/null; then
    # Done without a window (--help, --version, a refused option).
    status=0
    wait "$app_pid" || status=$?
    app_pid=
    program_messages
    exit "$status"
  fi
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "run.sh: no window named Veloria appeared within 30 s" >&2
  program_messages
  exit 1
fi
# The first frame is drawn once the window is mapped.
for _ in $(seq 1 100); do grep -q veloria-first-frame "$work/stderr" && break; sleep 0.05; done
sleep 0.3
shot=$build/veloria-screenshot.png
import -window "$window" "png:$shot"
echo "Screenshot of the window: $shot"
"$work/xclose" "$window"
status=0
timeout 20 tail --pid="$app_pid" -f /dev/null || { echo "run.sh: the program did not exit after the close request" >&2; exit 1; }
wait "$app_pid" || status=$?
app_pid=
program_messages
echo "The program exited with code $status"
exit "$status"
