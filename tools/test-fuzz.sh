#!/usr/bin/env bash
# Fuzz stage: builds the libFuzzer harnesses and runs each briefly on its
# corpus (FUZZ_SECONDS, 10 s by default), failing on any finding. Longer
# runs: bash tools/fuzz.sh SECONDS.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh base fuzz
bash tools/fuzz.sh "${FUZZ_SECONDS:-10}"
