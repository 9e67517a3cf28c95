#!/usr/bin/env bash
# What the bridge to assistive technology costs at start-up: the program with
# its bridge beside the same program with the bridge turned off
# (VELORIA_ACCESSIBILITY_BRIDGE=0), alternated run by run on one private X
# server, first with no session bus (no assistive technology can listen),
# then on a private session bus with an AT-SPI bus and registry running.
#   - shown: ms from the start to the first frame, median of RUNS runs;
#   - CPU: the time all its threads spent running in their first 2 s
#     (/proc/PID/task/*/schedstat), median of the same runs: unlike the
#     wall clock, hardly moved by other work on a shared machine;
#   - RSS: VmRSS 2 s after the start, median of the same runs.
# Usage: bench/accessibility.sh [VELORIA-EXECUTABLE]  (default:
# build-release/app/veloria, built when missing). RUNS=11 by default.
# Targets with no bus: start-up within 3 % (judged on the CPU time, the wall
# clock shown beside it) and RSS within 1 MB of the program without the
# bridge.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
root=$PWD
build=$root/build-release
runs=${RUNS:-11}
exe=${1:-$build/app/veloria}

if [ "${1:-}" = --on-bus ]; then
  exe=$2
else
  build_release "$build" "$exe"
fi
xclose=$build/tests/e2e/veloria-xclose

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ] || [ "${1:-}" != --on-bus ]; then
  display_start x11 "$work" || exit 1
  pids+=("$DISPLAY_PID")
fi
unset WAYLAND_DISPLAY

# once BRIDGE: starts the program with the bridge on (1) or off (0); prints
# "ms-to-first-frame rss-kB cpu-ms".
once() {
  local t0 mark pid rss cpu log=$work/run.log
  : >"$log"
  t0=$(now_ms)
  VELORIA_ACCESSIBILITY_BRIDGE=$1 VELORIA_TRACE_STARTUP=1 "$exe" 2>>"$log" &
  pid=$!
  mark=$(first_mark "$log" veloria-first-frame 400)
  [ -n "$mark" ] || { echo "no first frame within 10 s" >&2; cat "$log" >&2; exit 1; }
  sleep_until_ms "$t0" 2000
  rss=$(awk '/^VmRSS:/ {print $2}' /proc/"$pid"/status)
  cpu=$(cat /proc/"$pid"/task/*/schedstat | awk '{ns += $1} END {printf "%.1f", ns / 1e6}')
  close_window "$pid" Veloria "$xclose"
  echo "$((mark - t0)) $rss $cpu"
}

# measure LABEL: both programs alternated; prints one line per program and
# the ratio of the medians.
measure() {
  local with_t=() with_r=() with_c=() without_t=() without_r=() without_c=() t r c
  for _ in $(seq 1 "$runs"); do
    read -r t r c < <(once 1); with_t+=("$t"); with_r+=("$r"); with_c+=("$c")
    read -r t r c < <(once 0); without_t+=("$t"); without_r+=("$r"); without_c+=("$c")
  done
  local wt wr wc ot orr oc
  wt=$(median "${with_t[@]}") wr=$(median "${with_r[@]}") wc=$(median "${with_c[@]}")
  ot=$(median "${without_t[@]}") orr=$(median "${without_r[@]}") oc=$(median "${without_c[@]}")
  echo "$1, bridge on:  shown in $wt ms (${with_t[*]}), CPU $wc ms (${with_c[*]}), RSS $(mb "$wr") MB"
  echo "$1, bridge off: shown in $ot ms (${without_t[*]}), CPU $oc ms (${without_c[*]}), RSS $(mb "$orr") MB"
  echo "$1: shown $(awk -v a="$wt" -v b="$ot" 'BEGIN {printf "%+.1f %%", (a / b - 1) * 100}'), CPU $(awk -v a="$wc" -v b="$oc" 'BEGIN {printf "%+.1f %%", (a / b - 1) * 100}'), RSS $(((wr - orr))) kB"
  RESULT="$wt $ot $wr $orr $wc $oc"
}

if [ "${1:-}" = --on-bus ]; then
  /usr/libexec/at-spi-bus-launcher --launch-immediately 2>/dev/null &
  pids+=($!)
  sleep 0.5
  measure "session bus with AT-SPI"
  exit 0
fi

# A session bus that is not there: with no address at all, GLib would start
# one through X11 (dbus-launch), and GTK an accessibility bus with it.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus
measure "no session bus"
read -r wt ot wr orr wc oc <<<"$RESULT"
if command -v dbus-run-session >/dev/null && [ -x /usr/libexec/at-spi-bus-launcher ]; then
  unset DBUS_SESSION_BUS_ADDRESS
  dbus-run-session -- bash "$0" --on-bus "$exe" 2>/dev/null | grep -v '^SpiRegistry'
fi
echo "targets (no session bus):"
echo "  start-up within 3 % of the program without the bridge (CPU time):" \
  "$(awk -v a="$wc" -v b="$oc" 'BEGIN {printf "%+.1f %%", (a / b - 1) * 100}')" \
  "($(verdict "$(awk -v a="$wc" -v b="$oc" 'BEGIN {print (a <= b * 1.03)}')"));" \
  "wall clock to the first frame $(awk -v a="$wt" -v b="$ot" 'BEGIN {printf "%+.1f %%", (a / b - 1) * 100}')"
echo "  RSS within 1 MB: $(((wr - orr))) kB ($(verdict "$(awk -v d=$((wr - orr)) 'BEGIN {print (d <= 1024)}')"))"
