# Helpers shared by the benchmark scripts; sourced, not run.

now_ms() { date +%s%3N; }

# median NUMBER...: the middle one (the upper of the two middle ones when
# there is an even count).
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# mb KB: in megabytes, one decimal.
mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }

# verdict 1|0: whether a target is met.
verdict() { if [ "$1" = 1 ]; then echo "met"; else echo "MISSED"; fi; }

# start_xvfb WORKDIR: a private X server for the rest of the script, its
# number in DISPLAY and its process in XVFB_PID (the caller stops it).
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$1/display" 2>/dev/null &
  XVFB_PID=$!
  for _ in $(seq 1 100); do [ -s "$1/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$1/display")"
  unset WAYLAND_DISPLAY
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

# build_release BUILD EXE: unless they are built, builds veloria-xclose in the
# release folder BUILD, and the program too when EXE is BUILD's own.
build_release() {
  local targets=(veloria-xclose)
  [ -x "$2" ] && [ -x "$1/tests/e2e/veloria-xclose" ] && return 0
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  [ "$2" = "$1/app/veloria" ] && targets+=(veloria)
  cmake --build "$1" -j2 --target "${targets[@]}" >/dev/null
}
