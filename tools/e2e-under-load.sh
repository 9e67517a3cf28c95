#!/usr/bin/env bash
# Runs the end-to-end tests RUNS times in a row (10 by default) under
# `ctest -j4` while another build of the whole tree runs beside them, and
# fails unless every run passes: the tests must not depend on an idle
# machine. Not part of the test command (it takes a while):
#   bash tools/e2e-under-load.sh [RUNS]
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-10}
build=$root/build-test
load=$root/build-load
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELORIA_SANITIZE=ON >/dev/null
cmake --build "$build" >/dev/null || { echo "e2e-under-load: the build failed" >&2; exit 1; }
cmake -S . -B "$load" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

load_pid=
stop_load() {
  if [ -n "$load_pid" ]; then
    kill -- -"$load_pid" 2>/dev/null
    wait "$load_pid" 2>/dev/null
  fi
  load_pid=
}
trap stop_load EXIT

passed=0
for i in $(seq 1 "$runs"); do
  # The other build: the whole tree from scratch, in a process group of its own.
  setsid cmake --build "$load" --clean-first -j2 >/dev/null 2>&1 &
  load_pid=$!
  start=$(date +%s)
  if out=$(ctest --test-dir "$build" -R '^e2e_' -j4 --timeout 120 --output-on-failure 2>&1); then
    passed=$((passed + 1))
    echo "run $i: passed in $(($(date +%s) - start)) s"
  else
    echo "run $i: FAILED in $(($(date +%s) - start)) s"
    grep -E 'Failed|FAIL' <<<"$out" | head -n 10
  fi
  stop_load
done
echo "e2e-under-load: $passed of $runs runs passed"
[ "$passed" -eq "$runs" ]
