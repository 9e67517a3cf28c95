#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite, one stage after another.
# Each stage installs what it is missing and can be run alone.
set -euo pipefail
cd "$(dirname "$0")/.."
stages=(
  tools/test-native.sh
  tools/test-packages.sh
  tools/test-windows.sh
)
for stage in "${stages[@]}"; do
  echo "=== $stage"
  start=$(date +%s)
  bash "$stage"
  echo "=== $stage: $(( $(date +%s) - start )) s"
done
