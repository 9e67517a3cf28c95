#!/usr/bin/env bash
# Native stage: builds with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the unit, render and end-to-end tests (a screen reader's among
# them, hence the a11y group; on X11 and on Wayland compositors, hence the
# wayland group), then 1,000 random inputs against a release build
# (tools/monkey.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh base a11y wayland
build=build-test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELORIA_SANITIZE=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure --timeout 300
# Random inputs against a release build (a fixed seed, so that a failure
# can be replayed: bash tools/monkey.sh 1000 1).
bash tools/monkey.sh 1000 "${MONKEY_SEED:-1}"
