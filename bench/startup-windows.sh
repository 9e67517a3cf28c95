#!/usr/bin/env bash
# Start-up figures of the Windows program beside a bare Win32 + Direct2D
# window (bench/reference_window_win32.cpp), both under wine on a private X
# server, measured as bench/startup.sh measures the Linux program:
#   - shown: ms from starting the process to its first frame drawn (the
#     "veloria-first-frame" mark printed with VELORIA_TRACE_STARTUP=1), the
#     median of RUNS runs, the two programs alternating;
#   - private memory: the process's private pages (smaps_rollup
#     Private_Clean + Private_Dirty) 2 s after the start, wine's own share
#     included, so read it beside the reference's.
# Usage: bench/startup-windows.sh  (cross-builds build-windows first with
# tools/build-windows.sh when the programs are missing). RUNS=7 by default.
# Target: shown within 1.2 × the reference.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-windows
runs=${RUNS:-7}
exe=$build/app/veloria.exe
reference=$build/tests/windows/veloria-bench-reference-win32.exe
close=$build/tests/windows/veloria-post-close.exe
[ -f "$exe" ] && [ -f "$reference" ] && [ -f "$close" ] || bash tools/build-windows.sh >/dev/null
. tools/wine-env.sh "$build"

. bench/lib.sh
work=$(mktemp -d)
cleanup() {
  wine_stop
  display_stop
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
display_start x11 "$work" || exit 1
# A warm wine server for both, as a Windows session has its services up.
wine_boot

# close_wine_window PID TITLE: WM_CLOSE to the window, asked again until
# wine has made it, then the end awaited; killed when it will not end.
close_wine_window() {
  close_and_wait "$1" 20 wait_until 5 wine "$close" "$2" || { kill -9 "$1" 2>/dev/null; wait "$1" 2>/dev/null; }
}

# shown_once NAME TITLE EXE [HOLD]: starts the program, prints ms to its
# first frame; with HOLD it also sets PRIVATE (kB, 2 s after the start).
shown_once() {
  local name=$1 title=$2 program=$3 hold=${4:-} t0 mark pid log=$work/$1.log
  : >"$log"
  t0=$(now_ms)
  VELORIA_TRACE_STARTUP=1 wine "$program" 2>>"$log" &
  pid=$!
  mark=$(first_mark "$log" veloria-first-frame 1200)
  [ -n "$mark" ] || { echo "$name: no first frame within 30 s" >&2; cat "$log" >&2; exit 1; }
  if [ -n "$hold" ]; then
    sleep_until_ms "$t0" 2000
    PRIVATE=$(awk '/^Private_(Clean|Dirty):/ {s += $2} END {print s + 0}' /proc/"$pid"/smaps_rollup)
  fi
  close_wine_window "$pid" "$title"
  echo $((mark - t0))
}

alternate_runs "$runs" "$reference" "$exe"
shown_once reference Reference "$reference" hold >/dev/null
ref_private=$PRIVATE
shown_once veloria Veloria "$exe" hold >/dev/null
ref_shown=$(median "${REF_TIMES[@]}")
shown=$(median "${APP_TIMES[@]}")
echo "reference (Win32 + Direct2D): shown in ${ref_shown} ms (median of $runs: ${REF_TIMES[*]}), private $(mb "$ref_private") MB after 2 s"
echo "veloria.exe:                  shown in ${shown} ms (median of $runs: ${APP_TIMES[*]}), private $(mb "$PRIVATE") MB after 2 s"
ratio=$(awk -v a="$shown" -v b="$ref_shown" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')
echo "targets:"
echo "  shown within 1.2 × reference: ${ratio} × ($(verdict "$(awk -v r="$ratio" 'BEGIN {print (r <= 1.2)}')"))"
