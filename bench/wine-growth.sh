#!/usr/bin/env bash
# Whose is the memory that the Windows program gains under random input in
# wine: the program's, or wine's? The same inputs go to veloria.exe and to a
# bare Win32 + Direct2D window (bench/reference_window_win32.cpp), one kind
# at a time (resizes; clicks, keys and wheel turns), on a private X server.
# After a warm-up of each kind, three rounds of ROUND inputs: the process's
# own resident memory (RssAnon + RssFile: wine's share included) and its
# descriptors after each round. A leak climbs round after round; what the
# allocator and wine's caches keep levels off, and what the reference gains
# as well is wine's.
# Usage: bench/wine-growth.sh [ROUND] [SEED]   (200 inputs a round, seed 1)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
round=${1:-200}
seed=${2:-1}
build=$root/build-windows
exe=$build/app/veloria.exe
reference=$build/tests/windows/veloria-bench-reference-win32.exe
close=$build/tests/windows/veloria-post-close.exe
[ -f "$exe" ] && [ -f "$reference" ] && [ -f "$close" ] || bash tools/build-windows.sh >/dev/null
. tools/wine-env.sh "$build"
. bench/lib.sh
work=$(mktemp -d)
XVFB_PID=
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  wine_stop
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work"
wine_boot

rss_kb() { awk '/^Rss(Anon|File):/ {s += $2} END {print s + 0}' /proc/"$1"/status; }
fds() { ls /proc/"$1"/fd | wc -l; }

# inputs WINDOW KIND COUNT: random inputs of one kind, from the seed.
sizes=("401 568" "200 300" "1200 900" "50 2000" "2000 50" "403 571")
keys=(Tab shift+Tab space Return Escape Up Down Left Right Home End a z 0)
inputs() {
  local window=$1 kind=$2 n=$3 i w h
  for ((i = 0; i < n; i++)); do
    w=$((RANDOM % 400)) h=$((RANDOM % 560))
    if [ "$kind" = resizes ]; then
      xdotool windowsize "$window" ${sizes[RANDOM % ${#sizes[@]}]} 2>/dev/null
      sleep 0.02
    else
      case $((RANDOM % 4)) in
        0) xdotool mousemove --window "$window" "$w" "$h" click 1 2>/dev/null ;;
        1) xdotool mousemove --window "$window" "$w" "$h" click $((RANDOM % 2 ? 4 : 5)) 2>/dev/null ;;
        2) xdotool key --window "$window" "${keys[RANDOM % ${#keys[@]}]}" 2>/dev/null ;;
        3) xdotool mousemove --window "$window" "$w" "$h" click 3 2>/dev/null ;;
      esac
    fi
  done
  xdotool windowsize "$window" 401 568 2>/dev/null
  sleep 1
}

# measure NAME TITLE PROGRAM: one line of figures a kind of input.
measure() {
  local name=$1 title=$2 program=$3 window= kind r line
  wine "$program" 2>/dev/null &
  pid=$!
  for _ in $(seq 1 300); do
    window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "$name: no window"; return; }
  sleep 2
  for kind in resizes clicks; do
    RANDOM=$seed
    inputs "$window" "$kind" "$round"
    line="$(printf '%-10s %-8s' "$name" "$kind") MB after warm-up $(mb "$(rss_kb "$pid")"), descriptors $(fds "$pid"); after each round of $round:"
    for r in 1 2 3; do
      inputs "$window" "$kind" "$round"
      line+=" $(mb "$(rss_kb "$pid")") MB/$(fds "$pid")"
    done
    echo "$line"
  done
  for _ in $(seq 1 50); do wine "$close" "$title" 2>/dev/null && break; sleep 0.1; done
  timeout 20 tail --pid="$pid" -f /dev/null || kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

measure veloria Veloria "$exe"
measure reference Reference "$reference"
