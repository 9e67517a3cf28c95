#!/usr/bin/env bash
# All the program's benchmark figures in one run, each beside its target:
# start-up (startup.sh), the cost of the accessibility bridge
# (accessibility.sh), the window under a gpsd flood (gpsd-flood.sh), the
# weather readout in the real program
# (weather.sh), and repaint times and areas on the headless platform
# (repaint_bench.cpp) at the design size and at large ones, frame times of a
# switch toggle, a resize and a shrink in the real window beside the stock
# widgets' (frames.sh), and the Windows program's start-up under wine
# (startup-windows.sh). Builds the release trees build-release and
# build-windows first.
# Usage: bash bench/run.sh   (RUNS for startup.sh, REPAINTS for the repaint
# bench: 300 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-release

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target veloria veloria-xclose veloria-bench-repaint >/dev/null
exe=$build/app/veloria

. bench/lib.sh

echo "== start-up (bench/startup.sh)"
bash bench/startup.sh "$exe"

echo
echo "== the bridge to assistive technology at start-up (bench/accessibility.sh)"
bash bench/accessibility.sh "$exe"

echo
echo "== weather readout, real program under umockdev (bench/weather.sh)"
weather=$(bash bench/weather.sh "$exe")
echo "$weather"

echo
echo "== a flood on gpsd's port beside a quiet peer, real program (bench/gpsd-flood.sh)"
bash bench/gpsd-flood.sh "$exe" "$build/tests/e2e/veloria-xclose"

echo
echo "== repaints on the headless platform (bench/repaint_bench.cpp)"
repaint=$("$build/tests/e2e/veloria-bench-repaint" "${REPAINTS:-300}")
echo "$repaint"

# The three weather labels: x 10..391, y 437..474, 474..511, 516..553.
label_area=$((381 * 37))
wakeups=$(awk -F'[ /]+' '/^wake-ups with the weather switch on/ {print $7}' <<<"$weather")
tick_area=$(awk '/^first tick/ {print $6}' <<<"$weather")
tick_rects=$(sed -n 's/^first tick[^:]*: *[0-9]* px².*rectangle(s)://p' <<<"$weather")
inside_labels=$(echo "$tick_rects" | grep -o '\[[^]]*\]' | tr -d '[]' | tr ',×' '  ' | awk '
  { x = $1; y = $2; w = $3; h = $4
    if (x < 10 || x + w > 391 || !((y >= 437 && y + h <= 511) || (y >= 516 && y + h <= 553))) bad++ }
  END { print (NR > 0 && bad == 0) ? 1 : 0 }')
one_tick=$(awk '/^tick with the temperature changed/ {print $6}' <<<"$weather")
full_ms=$(awk '/^full repaint, six readouts filled/ {print $7}' <<<"$repaint")
one_label=$(awk '/^one label changed/ {print $7}' <<<"$repaint")

echo
echo "targets:"
echo "  wake-ups with the weather switch on (1 Hz timer) <= 2/s: ${wakeups}/s" \
  "($(verdict "$(awk -v w="$wakeups" 'BEGIN {print (w != "" && w <= 2)}')"))"
echo "  first weather tick repaints only the three labels (<= $((3 * label_area)) px², inside them):" \
  "${tick_area} px² ($(verdict "$(awk -v a="$tick_area" -v m=$((3 * label_area)) -v i="$inside_labels" 'BEGIN {print (a != "" && a <= m && i == 1)}')"))"
echo "  weather tick with one reading changed repaints one label (<= ${label_area} px²): ${one_tick} px²" \
  "($(verdict "$(awk -v a="$one_tick" -v m=$label_area 'BEGIN {print (a != "" && a <= m)}')"))"
echo "  full repaint at 401 × 568 <= 2 ms: ${full_ms} ms median" \
  "($(verdict "$(awk -v t="$full_ms" 'BEGIN {print (t != "" && t <= 2)}')"))"
echo "  one-label change repaints that label alone (<= ${label_area} px²): ${one_label} px²" \
  "($(verdict "$(awk -v a="$one_label" -v m=$label_area 'BEGIN {print (a != "" && a <= m)}')"))"

for size in "1920x1080 1" "3840x2160 1" "1920x1080 2"; do
  read -r dims scale <<<"$size"
  echo
  echo "== repaints at ${dims} and scale ${scale} (bench/repaint_bench.cpp)"
  "$build/tests/e2e/veloria-bench-repaint" "${REPAINTS:-300}" "$dims" "$scale"
done

echo
echo "== frames of the real window at large sizes (bench/frames.sh)"
bash bench/frames.sh "$exe"

echo
echo "== Windows start-up under wine (bench/startup-windows.sh)"
bash bench/startup-windows.sh
