#!/usr/bin/env bash
# Sends N random inputs to a release build of the program under a private X
# server, the GPS and weather switches on (gpsd absent: the sensor keeps
# retrying; no ambient sensor): clicks, keys, wheel turns, drags and
# resizes (1 × 1 and 8000 × 8000 among them).
#   bash tools/monkey.sh N [SEED]
# Fails on a crash, on a hang (no repaint within 2 s of a resize, which must
# repaint; one is made every 25 inputs; a resize to 8000 × 8000, seconds of
# software drawing, gets 30 s), on descriptor growth, or on RSS growth after
# warm-up (the first tenth of the inputs, then one of each size) beyond
# 10 MB, counting the process's own memory, not X's shared images. Bounded
# caches (text layouts, the photograph at the size last drawn) make it swing
# by about that much from one state to the next; a leak climbs instead (the
# figures of each tenth are printed).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
count=${1:?usage: tools/monkey.sh N [SEED]}
seed=${2:-$(date +%s)}
build=$root/build-release
if [ ! -x "$build/app/veloria" ] || [ ! -x "$build/tests/e2e/veloria-xclose" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  nice -n 10 cmake --build "$build" --target veloria veloria-xclose >/dev/null
fi
for tool in Xvfb xdotool; do command -v $tool >/dev/null || { echo "monkey.sh: $tool is missing" >&2; exit 2; }; done
exec "$root/tests/e2e/with-xvfb.sh" bash "$root/tools/monkey-run.sh" "$build/app/veloria" "$build/tests/e2e/veloria-xclose" \
  "$count" "$seed"
