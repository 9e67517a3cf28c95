#!/usr/bin/env bash
# Native stage: builds with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the unit, render and end-to-end tests (a screen reader's among
# them, hence the a11y group).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh base a11y
build=build-test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELORIA_SANITIZE=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure --timeout 300
