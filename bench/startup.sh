#!/usr/bin/env bash
# Start-up figures of the program beside a bare GTK 4 window
# (bench/reference_window.c) and the same window built from stock GTK
# widgets (bench/stock_window.c), all on the same private display server: an
# X server, or with BENCH_DISPLAY=sway (weston, mutter) a headless Wayland
# compositor:
#   - shown: ms from starting the process to its first complete frame, the
#     whole window with its images (the "veloria-first-complete-frame" mark
#     printed with VELORIA_TRACE_STARTUP=1; the reference's first frame,
#     "veloria-first-frame", is complete by itself), the median of RUNS runs;
#   - RSS: VmRSS 2 s after the start;
#   - idle wake-ups: context switches a second of all the process's threads
#     (voluntary + involuntary, /proc/PID/task/*/status) over 10 s with no
#     input; a thread that wakes up and sleeps again counts at least one.
# Usage: bench/startup.sh [VELORIA-EXECUTABLE]  (default: build-release/app/veloria,
# built when missing). RUNS=7 by default. Prints the figures and the targets:
# shown within 1.2 × the reference, RSS within 1.3 × the reference's, 0 idle
# wake-ups.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
root=$PWD
build=$root/build-release
runs=${RUNS:-7}
exe=${1:-$build/app/veloria}

build_release "$build" "$exe"
xclose=$build/tests/e2e/veloria-xclose
mkdir -p "$build/bench"
reference=$build/bench/reference_window
cc -O2 -o "$reference" bench/reference_window.c $(pkg-config --cflags --libs gtk4)
stock=$build/bench/stock_window
cc -O2 -o "$stock" bench/stock_window.c $(pkg-config --cflags --libs gtk4)

work=$(mktemp -d)
cleanup() {
  display_stop
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
start_display "$work"
echo "display: $VELORIA_DISPLAY"

switches() {
  local pid=$1 total=0 v
  for f in /proc/"$pid"/task/*/status; do
    v=$(awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ {s += $2} END {print s + 0}' "$f" 2>/dev/null || echo 0)
    total=$((total + v))
  done
  echo "$total"
}

# shown_once NAME TITLE EXE [HOLD [ARGS...]]: starts the program with ARGS,
# prints ms to its first complete frame; with HOLD ("hold") it also sets RSS
# (kB, 2 s after the start) and WAKEUPS (per second over the next 10 s)
# before closing the window.
shown_once() {
  local name=$1 title=$2 program=$3 hold=${4:-} t0 mark pid log=$work/$1.log label
  label=veloria-first-complete-frame
  [ "$name" = veloria ] || label=veloria-first-frame
  # Emptied here: the child's own redirection may come after the first look,
  # which would then find the previous run's mark.
  : >"$log"
  t0=$(now_ms)
  VELORIA_TRACE_STARTUP=1 "$program" "${@:5}" 2>>"$log" &
  pid=$!
  mark=$(first_mark "$log" "$label" 400)
  [ -n "$mark" ] || { echo "$name: no first frame within 10 s" >&2; cat "$log" >&2; exit 1; }
  if [ -n "$hold" ]; then
    sleep_until_ms "$t0" 2000
    RSS=$(awk '/^VmRSS:/ {print $2}' /proc/"$pid"/status)
    local before after
    before=$(switches "$pid")
    sleep 10
    after=$(switches "$pid")
    WAKEUPS=$(awk -v d=$((after - before)) 'BEGIN {printf "%.1f", d / 10}')
  fi
  close_window "$pid" "$title" "$xclose"
  echo $((mark - t0))
}

alternate_runs "$runs" "$reference" "$exe"
stock_times=()
for _ in $(seq 1 "$runs"); do
  stock_times+=("$(shown_once stock Stock "$stock" "" "$root/ui/assets")")
done
shown_once reference Reference "$reference" hold >/dev/null
ref_rss=$RSS ref_wakeups=$WAKEUPS
shown_once stock Stock "$stock" hold "$root/ui/assets" >/dev/null
stock_rss=$RSS stock_wakeups=$WAKEUPS
shown_once veloria Veloria "$exe" hold >/dev/null
RSS=$RSS
ref_shown=$(median "${REF_TIMES[@]}")
SHOWN=$(median "${APP_TIMES[@]}")
echo "reference: shown in ${ref_shown} ms (median of $runs: ${REF_TIMES[*]}), RSS $(mb "$ref_rss") MB after 2 s, ${ref_wakeups} wake-ups/s idle"
stock_shown=$(median "${stock_times[@]}")
echo "stock:     shown in ${stock_shown} ms (median of $runs: ${stock_times[*]}), RSS $(mb "$stock_rss") MB after 2 s, ${stock_wakeups} wake-ups/s idle"
echo "veloria:   shown in ${SHOWN} ms (median of $runs: ${APP_TIMES[*]}), RSS $(mb "$RSS") MB after 2 s, ${WAKEUPS} wake-ups/s idle"

ratio=$(awk -v a="$SHOWN" -v b="$ref_shown" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')
echo "beside the stock widgets: shown in $(awk -v a="$SHOWN" -v b="$stock_shown" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}') ×," \
  "RSS $(awk -v a="$RSS" -v b="$stock_rss" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}') ×"
echo "targets:"
echo "  shown within 1.2 × reference: ${ratio} × ($(verdict "$(awk -v r="$ratio" 'BEGIN {print (r <= 1.2)}')"))"
rss_ratio=$(awk -v a="$RSS" -v b="$ref_rss" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')
echo "  RSS within 1.3 × reference: ${rss_ratio} × ($(verdict "$(awk -v r="$rss_ratio" 'BEGIN {print (r <= 1.3)}')"))"
echo "  0 idle wake-ups: ${WAKEUPS}/s ($(verdict "$(awk -v w="$WAKEUPS" 'BEGIN {print (w == 0)}')"))"
