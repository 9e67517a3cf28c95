#!/usr/bin/env bash
# Figures of the weather readout running in the real program on a private X
# server, against a BME280-like device mocked by umockdev
# (tests/e2e/bme280.umockdev):
#   - wake-ups a second with the weather switch on: context switches of all
#     the process's threads over 10 s, as in startup.sh;
#   - the area repainted at one tick (VELORIA_TRACE_REPAINT=1): the first
#     tick, which fills the three labels; a tick where only the temperature
#     changed on the device; a tick where nothing changed.
# Usage: bench/weather.sh VELORIA-EXE   (prints the figures; bench/run.sh
# calls it with the release build)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:?usage: bench/weather.sh VELORIA-EXE}

if [ -z "${UMOCKDEV_DIR:-}" ]; then
  for tool in umockdev-run Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "weather: $tool is not installed; no figures" >&2; exit 1; }
  done
  exec "$root/tests/e2e/with-xvfb.sh" \
    umockdev-run --device "$root/tests/e2e/bme280.umockdev" -- bash "$0" "$@"
fi

. "$root/tests/e2e/common.sh"
export LC_ALL=C.UTF-8
device=$UMOCKDEV_DIR/sys/devices/platform/i2c-1/1-0076/iio:device0
work=$(mktemp -d)
log=$work/program.log
pid=
trap 'stop_program "$pid"; rm -rf "$work"' EXIT

die() {
  echo "weather: $*" >&2
  tail -n 20 "$log" >&2
  exit 1
}

switches() {
  local total=0 v f
  for f in /proc/"$1"/task/*/status; do
    v=$(awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ {s += $2} END {print s + 0}' "$f" 2>/dev/null || echo 0)
    total=$((total + v))
  done
  echo "$total"
}

repaints() { grep -c '^veloria-repaint' "$log"; }

# wait_tick N: waits (up to 5 s) for repaints after line N, then 0.3 s for
# the rest of that frame; prints the new lines' rectangles, area and count.
wait_tick() {
  local n=$1 i
  for i in $(seq 1 50); do
    [ "$(repaints)" -gt "$n" ] && break
    sleep 0.1
  done
  [ "$(repaints)" -gt "$n" ] || { echo "none within 5 s"; return; }
  sleep 0.3
  grep '^veloria-repaint' "$log" | tail -n +"$((n + 1))" | awk '
    { area += $4 * $5; rects = rects sprintf(" [%g,%g %g×%g]", $2, $3, $4, $5); n++ }
    END { printf "%d px² (%.1f %% of 401 × 568) in %d rectangle(s):%s\n", area, 100 * area / (401 * 568), n, rects }'
}

VELORIA_TRACE_REPAINT=1 "$exe" 2>"$log" &
pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Veloria$' | head -n1)
[ -n "$window" ] || die "no window within 30 s"
for _ in $(seq 1 100); do [ "$(repaints)" -gt 0 ] && break; sleep 0.05; done

before_click=$(repaints)
xdotool mousemove --window "$window" 353 401 click 1 mousemove --window "$window" 200 20
for _ in $(seq 1 50); do [ "$(repaints)" -gt "$before_click" ] && break; sleep 0.1; done
sleep 0.3
n=$(repaints)
echo "first tick (three labels filled):       $(wait_tick "$n")"

# A tick later, so the next change lands between two ticks.
n=$(repaints)
sleep 0.5
printf '%s\n' 21750 >"$device/in_temp_input"
echo "tick with the temperature changed:       $(wait_tick "$n")"

n=$(repaints)
sleep 1.5
new=$(($(repaints) - n))
echo "tick with nothing changed:               $new repaint(s) in 1.5 s"

s0=$(switches "$pid")
sleep 10
s1=$(switches "$pid")
WAKEUPS=$(awk -v d=$((s1 - s0)) 'BEGIN {printf "%.1f", d / 10}')
echo "wake-ups with the weather switch on:     ${WAKEUPS}/s over 10 s"
