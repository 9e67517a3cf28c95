#!/usr/bin/env bash
# Frame times of the real window at several sizes, beside the same window
# built from stock GTK widgets (bench/stock_window.c), both on one private X
# server of 8000 × 8000 without a window manager:
#   - toggle: the window is resized to each size (401 × 568, 1920 × 1080,
#     3840 × 2160), then the weather switch is clicked TOGGLES times; for
#     each click the longest frame within 700 ms (VELORIA_TRACE_FRAMES=1:
#     from the first work for a frame to the end of GTK's painting), the
#     median over the clicks;
#   - resize: the longest frame after resizing from 401 × 568 to
#     1920 × 1080;
#   - shrink: from the resize request to the end of the last frame, going
#     from 8000 × 8000 back to 401 × 568;
#   - CPU and RSS: each program started afresh at 401 × 568 and at
#     3840 × 2160 with the weather switch on, against a BME280-like device
#     mocked by umockdev (tests/e2e/bme280.umockdev) whose readings change
#     every half second, so that the readouts repaint at each tick as with
#     the GPS on; the CPU share over 10 s and the RSS at the end, beside a
#     bare GTK window (bench/reference_window.c) at the same sizes.
# Usage: bench/frames.sh [VELORIA-EXECUTABLE]  (default:
# build-release/app/veloria, built when missing). TOGGLES=7 by default.
# Prints the figures and the targets.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
root=$PWD
build=$root/build-release
toggles=${TOGGLES:-7}
exe=${1:-$build/app/veloria}

if [ -z "${UMOCKDEV_DIR:-}" ] && command -v umockdev-run >/dev/null; then
  exec umockdev-run --device "$root/tests/e2e/bme280.umockdev" -- bash "$0" "$@"
fi

build_release "$build" "$exe"
mkdir -p "$build/bench"
stock=$build/bench/stock_window
reference=$build/bench/reference_window
cc -O2 -o "$stock" bench/stock_window.c $(pkg-config --cflags --libs gtk4)
cc -O2 -o "$reference" bench/reference_window.c $(pkg-config --cflags --libs gtk4)

work=$(mktemp -d)
XVFB_PID=
APP_PID=
FEED_PID=
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
  [ -n "$FEED_PID" ] && kill "$FEED_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 8000x8000x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
XVFB_PID=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY
export LC_ALL=C.UTF-8

# start NAME TITLE COMMAND...: starts a program with its frames traced into
# $work/NAME.log; sets APP_PID and WINDOW.
start() {
  local name=$1 title=$2
  shift 2
  NAME=$name
  : >"$work/$name.log"
  VELORIA_TRACE_FRAMES=1 VELORIA_TRACE_STARTUP=1 "$@" 2>>"$work/$name.log" &
  APP_PID=$!
  [ -n "$(first_mark "$work/$name.log" veloria-first-frame 400)" ] || {
    echo "$name: no first frame within 10 s" >&2
    cat "$work/$name.log" >&2
    exit 1
  }
  WINDOW=$(timeout 10 xdotool search --sync --onlyvisible --name "^${title}\$" | head -n1)
}

stop() {
  kill "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=
}

# frames_after LOG T0 [T1]: the durations of the frames that ended after T0
# (ms since the epoch) and, with T1, before it.
frames_after() {
  awk -v t0="$2" -v t1="${3:-0}" '$1 == "veloria-frame" && $2 >= t0 && (t1 == 0 || $2 < t1) {print $3}' "$1"
}

longest() { sort -g | tail -n1; }

# resize W H: asks for the size and waits until a frame has shown it and no
# other follows for 0.7 s (30 s at most: a frame of 8000 × 8000 may take
# seconds).
resize() {
  local log=$work/$NAME.log t0 lines
  t0=$(now_ms)
  xdotool windowsize "$WINDOW" "$1" "$2"
  # The bare window traces no frames.
  [ "$NAME" = reference ] && { sleep 1.5; return; }
  for _ in $(seq 1 300); do
    sleep 0.1
    [ -n "$(frames_after "$log" "$t0")" ] && break
  done
  lines=$(wc -l <"$log")
  for _ in $(seq 1 60); do
    sleep 0.7
    [ "$(wc -l <"$log")" = "$lines" ] && break
    lines=$(wc -l <"$log")
  done
}

# toggle_frames LOG X Y: the median over TOGGLES clicks at (X, Y) of the
# longest frame after each.
toggle_frames() {
  local worst=() t0
  for _ in $(seq 1 "$toggles"); do
    t0=$(now_ms)
    xdotool mousemove --window "$WINDOW" "$2" "$3" click 1
    sleep 0.7
    worst+=("$(frames_after "$1" "$t0" | longest)")
  done
  median "${worst[@]}"
}

# cpu_rss: over 10 s, the process's CPU share (%) and its RSS (kB) at the end.
cpu_rss() {
  local ticks=$(getconf CLK_TCK) before after
  before=$(awk '{print $14 + $15}' /proc/"$APP_PID"/stat)
  sleep 10
  after=$(awk '{print $14 + $15}' /proc/"$APP_PID"/stat)
  echo "$(awk -v d=$((after - before)) -v t="$ticks" 'BEGIN {printf "%.2f", 100 * d / t / 10}')" \
    "$(awk '/^VmRSS:/ {print $2}' /proc/"$APP_PID"/status)"
}

sizes=("401 568" "1920 1080" "3840 2160")
declare -A toggle_ms resize_ms shrink_ms cpu rss

# measure NAME TITLE SWITCH-RIGHT SWITCH-Y COMMAND...: all the figures of one
# program; its weather switch lies SWITCH-RIGHT from the window's right edge
# (both "-": where the program says, with its "veloria-switch X Y" line at
# 401 × 568).
measure() {
  local name=$1 title=$2 right=$3 y=$4 log=$work/$1.log t0 size w h
  shift 4
  start "$name" "$title" "$@"
  if [ "$right" = - ]; then
    read -r right y <<<"$(awk '$1 == "veloria-switch" {print 401 - $2, $3; exit}' "$log")"
  fi
  for size in "${sizes[@]}"; do
    read -r w h <<<"$size"
    resize "$w" "$h"
    toggle_ms[$name,$w]=$(toggle_frames "$log" $((w - right)) "$y")
    resize 401 568
  done
  t0=$(now_ms)
  resize 1920 1080
  resize_ms[$name]=$(frames_after "$log" "$t0" | longest)
  resize 8000 8000
  t0=$(now_ms)
  resize 401 568
  shrink_ms[$name]=$(awk -v t0="$t0" '$1 == "veloria-frame" && $2 >= t0 {end = $2} END {if (end) print end - t0}' "$log")
  stop
}

# load NAME TITLE SWITCH-RIGHT SWITCH-Y COMMAND...: CPU and RSS of a fresh
# process at each width, its weather switch on (none for SWITCH-RIGHT "").
load() {
  local name=$1 title=$2 right=$3 y=$4 w
  shift 4
  for w in 401 3840; do
    start "$name" "$title" "$@"
    [ "$w" = 3840 ] && resize 3840 2160
    [ -n "$right" ] && xdotool mousemove --window "$WINDOW" $((w - right)) "$y" click 1 mousemove 0 0
    sleep 1
    read -r cpu[$name,$w] rss[$name,$w] <<<"$(cpu_rss)"
    stop
  done
}

# The mocked device's readings change every half second.
if [ -n "${UMOCKDEV_DIR:-}" ]; then
  device=$UMOCKDEV_DIR/sys/devices/platform/i2c-1/1-0076/iio:device0
  (
    i=0
    while sleep 0.5; do
      i=$(((i + 1) % 100))
      printf '%s\n' $((21000 + 10 * i)) >"$device/in_temp_input"
      printf '101.%03d\n' $((300 + i)) >"$device/in_pressure_input"
    done
  ) &
  FEED_PID=$!
fi
load veloria Veloria 48 401 "$exe"
load reference Reference "" "" "$reference"
kill "$FEED_PID" 2>/dev/null || true
FEED_PID=

# Veloria's weather switch: 15 from the right edge, 33 wide half; the
# fourth row, 49 + 321 + 31 down.
measure veloria Veloria 48 401 "$exe"
measure stock Stock - - "$stock" "$root/ui/assets"

for size in "${sizes[@]}"; do
  read -r w h <<<"$size"
  echo "switch toggle at ${w} × ${h}, longest frame (median of $toggles): veloria ${toggle_ms[veloria,$w]} ms, stock ${toggle_ms[stock,$w]} ms"
done
echo "resize 401 × 568 → 1920 × 1080, longest frame: veloria ${resize_ms[veloria]} ms, stock ${resize_ms[stock]} ms"
echo "shrink 8000 × 8000 → 401 × 568, to the last frame: veloria ${shrink_ms[veloria]} ms, stock ${shrink_ms[stock]} ms"
for w in 401 3840; do
  echo "weather on at width ${w}: CPU veloria ${cpu[veloria,$w]} %, bare ${cpu[reference,$w]} %;" \
    "RSS veloria $(mb "${rss[veloria,$w]}") MB, bare $(mb "${rss[reference,$w]}") MB"
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }
within() { verdict "$(awk -v r="$1" -v m="$2" 'BEGIN {print (r > 0 && r <= m)}')"; }
# target TEXT A B MAX: A / B against MAX.
target() {
  local r
  r=$(ratio "$2" "$3")
  echo "  $1: ${r} × ($(within "$r" "$4"))"
}
echo "targets:"
target "toggle at 3840 × 2160 within 1.5 × stock" "${toggle_ms[veloria,3840]}" "${toggle_ms[stock,3840]}" 1.5
target "toggle at 3840 × 2160 within 1.5 × ours at 401 × 568" "${toggle_ms[veloria,3840]}" "${toggle_ms[veloria,401]}" 1.5
target "resize frame at 1920 × 1080 within 2 × stock" "${resize_ms[veloria]}" "${resize_ms[stock]}" 2
target "shrink from 8000 × 8000 within 2 × stock" "${shrink_ms[veloria]}" "${shrink_ms[stock]}" 2
target "CPU at 3840 × 2160 within 2 × ours at 401 × 568" "${cpu[veloria,3840]}" "${cpu[veloria,401]}" 2
target "RSS at 3840 × 2160 within 1.5 × the bare window's" "${rss[veloria,3840]}" "${rss[reference,3840]}" 1.5
