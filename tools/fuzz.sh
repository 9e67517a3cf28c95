#!/usr/bin/env bash
# Builds the libFuzzer harnesses (fuzz/, clang-14 with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS on its corpus:
#   bash tools/fuzz.sh SECONDS [HARNESS...]
# Each corpus lives in build-fuzz/corpus/HARNESS, seeded from the project's
# own files (the form description, the style sets) and fuzz/seeds/HARNESS,
# and grows from run to run; each harness gets fuzz/dictionaries/*.dict.
# Prints, per harness, the runs, runs per second and coverage; fails on the
# first finding (the crashing input is kept in build-fuzz/findings/).
# Set FUZZ_JOBS=N to run N processes per harness (libFuzzer -fork), and
# FUZZ_RUNS=N to stop each harness after N runs (SECONDS 0 then means no time
# limit): FUZZ_RUNS=10000000 bash tools/fuzz.sh 0 form_reader
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:?usage: tools/fuzz.sh SECONDS [HARNESS...]}
shift
build=${FUZZ_BUILD:-$root/build-fuzz}
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] ||
  harnesses=(form_reader form_paint style_set number_text gpsd_line iio_attribute)

if [ ! -f "$build/build.ninja" ]; then
  # Light optimisation and line tables only: quick to build, readable reports.
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= \
    -DCMAKE_C_FLAGS="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
    -DVELORIA_FUZZ=ON -DVELORIA_TESTS=OFF >/dev/null
fi
targets=()
for h in "${harnesses[@]}"; do targets+=("fuzz_$h"); done
nice -n 10 cmake --build "$build" --target "${targets[@]}" >/dev/null

dictionary() {
  case $1 in
    form_reader | form_paint) echo form ;;
    *) echo "$1" ;;
  esac
}

seed() {
  local h=$1 corpus=$2
  case $h in
    form_reader | form_paint) cp ui/principale.fmx "$corpus/principale.fmx" ;;
    style_set) cp ui/assets/styles/*.style "$corpus/" ;;
  esac
  [ -d "fuzz/seeds/$h" ] && cp fuzz/seeds/"$h"/* "$corpus/"
  return 0
}

mkdir -p "$build/findings"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:verify_asan_link_order=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export NO_AT_BRIDGE=1
status=0
for h in "${harnesses[@]}"; do
  corpus=$build/corpus/$h
  mkdir -p "$corpus"
  seed "$h" "$corpus"
  log=$build/fuzz_$h.log
  jobs=()
  [ -n "${FUZZ_JOBS:-}" ] && jobs=(-fork="$FUZZ_JOBS" -ignore_crashes=0)
  [ -n "${FUZZ_RUNS:-}" ] && jobs+=(-runs="$FUZZ_RUNS")
  if ! "$build/fuzz/fuzz_$h" "$corpus" -dict="fuzz/dictionaries/$(dictionary "$h").dict" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$h-" "${jobs[@]}" >"$log" 2>&1; then
    echo "$h: FINDING (see $log and $build/findings/)"
    grep -m3 -E 'ERROR|SUMMARY|runtime error|==[0-9]+==' "$log" || tail -n 20 "$log"
    status=1
    continue
  fi
  runs=$(awk '/stat::number_of_executed_units:/ {print $2}' "$log" | tail -n1)
  elapsed=$(awk '/Done [0-9]+ runs in/ {print $(NF-1)}' "$log" | tail -n1)
  coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n1)
  rate=$(awk -v r="${runs:-0}" -v s="${elapsed:-$seconds}" 'BEGIN {printf "%.0f", (s > 0 ? r / s : 0)}')
  echo "$h: ${runs:-?} runs in ${elapsed:-$seconds} s (${rate}/s), ${coverage:-coverage unknown}, corpus $(ls "$corpus" | wc -l) inputs, no finding"
done
exit $status
