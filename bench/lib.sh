# Helpers shared by the benchmark scripts; sourced, not run. The display
# servers and the closing of windows are the end-to-end scripts' own.
. "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/common.sh"

now_ms() { date +%s%3N; }

# median NUMBER...: the middle one (the upper of the two middle ones when
# there is an even count).
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# mb KB: in megabytes, one decimal.
mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }

# verdict 1|0: whether a target is met.
verdict() { if [ "$1" = 1 ]; then echo "met"; else echo "MISSED"; fi; }

# start_display WORKDIR: a private display server for the rest of the
# script, of the kind BENCH_DISPLAY names (x11 by default; sway, weston,
# mutter: see tests/e2e/common.sh); the caller stops it (display_stop).
start_display() {
  display_start "${BENCH_DISPLAY:-x11}" "$1" || exit 1
}

# close_window PID TITLE XCLOSE: closes the program's window as the desktop
# does (XCLOSE on X11) and waits for the end; kills what will not close
# (weston offers no way to close a window from outside).
close_window() {
  local id
  id=$(wait_until 10 window_find "$2" && window_find "$2") || true
  if [ -z "$id" ] || [ "$VELORIA_DISPLAY" = weston ] || ! close_and_wait "$1" 10 window_close "$id" "$3"; then
    kill "$1" 2>/dev/null
    ended_within 10 "$1" || true
  fi
}

# first_mark LOG LABEL TRIES: the number after LABEL on the first line of LOG
# that starts with it, looking every 25 ms up to TRIES times; empty when it
# never comes. Lines may end in CR LF (Windows' text streams).
first_mark() {
  local mark=
  for _ in $(seq 1 "$3"); do
    mark=$(awk -v label="$2" '{sub(/\r$/, "")} $1 == label {print $2; exit}' "$1")
    [ -n "$mark" ] && break
    sleep 0.025
  done
  echo "$mark"
}

# sleep_until_ms T0 MS: sleeps until MS milliseconds after T0 (now_ms).
sleep_until_ms() {
  sleep "$(awk -v t="$(($(now_ms) - $1))" -v ms="$2" 'BEGIN {d = (ms - t) / 1000; print (d > 0 ? d : 0)}')"
}

# alternate_runs RUNS REFERENCE EXE: the caller's shown_once for the
# reference and the program in turn, RUNS times each, so that other work on
# the machine weighs on both; their times in REF_TIMES and APP_TIMES.
alternate_runs() {
  REF_TIMES=() APP_TIMES=()
  for _ in $(seq 1 "$1"); do
    REF_TIMES+=("$(shown_once reference Reference "$2")")
    APP_TIMES+=("$(shown_once veloria Veloria "$3")")
  done
}

# build_release BUILD EXE: unless they are built, builds veloria-xclose in the
# release folder BUILD, and the program too when EXE is BUILD's own.
build_release() {
  local targets=(veloria-xclose)
  [ -x "$2" ] && [ -x "$1/tests/e2e/veloria-xclose" ] && return 0
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  [ "$2" = "$1/app/veloria" ] && targets+=(veloria)
  cmake --build "$1" -j2 --target "${targets[@]}" >/dev/null
}
