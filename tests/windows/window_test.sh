#!/usr/bin/env bash
# The real Windows program under wine, on a private X server: its window is
# 401 × 568; it matches the Direct2D drawing of the headless platform (and,
# more loosely, the Linux cairo drawing when that stage has built it); the
# night light tints exactly 0.48 × (254, 27, 27) + 0.52 × what lies below
# and leaves the header alone; the GPS switch still toggles through the
# tint and repaints only itself; Tab and Space work the switches; the
# torch, without a camera, opens no window; WM_CLOSE ends the program with
# exit code 0; at 144 DPI the window is 1.5 times larger. Two starts of the
# program for all of it.
#   window_test.sh VELORIA-EXE POST-CLOSE-EXE WINDOWS-RENDER-EXE
#   (under with-xvfb.sh, with the wine prefix of tools/wine-env.sh; the Linux
#   drawing program in VELORIA_LINUX_RENDER when there is one)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/e2e_lib.sh"
exe=$1
post_close=$2
windows_render=$3
linux_render=${VELORIA_LINUX_RENDER:-}
e2e_need wine xdotool import compare convert identify od xwininfo

# The X window that wine makes is exactly the client area, as with GTK.
printf '#!/bin/sh\nexec wine "%s"\n' "$exe" >"$E2E_WORK/veloria"
printf '#!/bin/sh\nexec wine "%s"\n' "$post_close" >"$E2E_WORK/close"
chmod +x "$E2E_WORK/veloria" "$E2E_WORK/close"

# match NAME SHOT DRAWN FUZZ LIMIT: at most LIMIT pixels differ by more than FUZZ.
match() {
  local name=$1 shot=$2 drawn=$3 fuzz=$4 limit=$5 differing
  differing=$(compare -metric AE -fuzz "$fuzz" "$shot" "$drawn" "$E2E_WORK/$name-diff.png" 2>&1)
  [[ $differing =~ ^[0-9]+$ ]] || e2e_fail "compare could not compare the $name pictures: $differing"
  echo "$name: $differing pixels differ by more than $fuzz (at most $limit allowed)"
  [ "$differing" -le "$limit" ] || e2e_fail "$name: $differing pixels differ (see $E2E_WORK/$name-diff.png with E2E_KEEP=1)"
}

e2e_start "$E2E_WORK/veloria"
info=$(xwininfo -id "$E2E_WINDOW")
size=$(awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w "x" h}' <<<"$info")
[ "$size" = 401x568 ] || e2e_fail "the window is not 401 × 568 but $size"
echo "window: $size"

opened=$E2E_WORK/opened.png
e2e_shot "$opened"
# The same Direct2D canvas into a WIC bitmap: only glyph edges may differ
# (0.2 % of the pixels by more than 3 %).
wine "$windows_render" "$E2E_WORK/opened-windows.png" || e2e_fail "the Windows headless drawing failed"
match windows-headless "$opened" "$E2E_WORK/opened-windows.png" 3% 455
# cairo and pango against Direct2D and DirectWrite: the same shapes, colours
# and images, but other glyph shapes and antialiasing, so the glyphs' edges
# and the switches' rounded ends differ (about 1,700 pixels here); 2 % of
# the pixels may differ by more than 10 %.
if [ -n "$linux_render" ] && [ -x "$linux_render" ]; then
  "$linux_render" "$E2E_WORK/opened-linux.png" --font "DejaVu Sans" || e2e_fail "the Linux headless drawing failed"
  match linux-cairo "$opened" "$E2E_WORK/opened-linux.png" 10% 4555
else
  echo "linux-cairo: not compared, the native stage has not built its headless drawing"
fi

night=$E2E_WORK/night.png
e2e_click_switch "$E2E_ROW_NIGHT_LIGHT"
e2e_shot "$night"
# As on Linux: every pixel below the header but the overlay's outline and
# the clicked switch is the exact tint, give or take 2 for rounding; the
# header does not change at all.
paste -d ' ' <(e2e_pixels "$opened") <(e2e_pixels "$night") | awk '
  function round(v) { return int(v + 0.5) }
  function off(a, b) { return a > b ? a - b : b - a }
  {
    x = $1; y = $2
    if (y < 49) { header++; if ($3 != $8 || $4 != $9 || $5 != $10) headerChanged++; next }
    if (x == 0 || x == 400 || y == 49 || y == 567) next
    if (x >= 316 && x <= 390 && y >= 124 && y <= 160) next
    tinted++
    r = round(0.48 * 254 + 0.52 * $3); g = round(0.48 * 27 + 0.52 * $4); b = round(0.48 * 27 + 0.52 * $5)
    d = off(r, $8); if (off(g, $9) > d) d = off(g, $9); if (off(b, $10) > d) d = off(b, $10)
    if (d > worst) worst = d
    if (d > 2) { wrong++; if (!firstWrong) firstWrong = x "," y " was (" $3 "," $4 "," $5 ") became (" $8 "," $9 "," $10 ") expected (" r "," g "," b ")" }
  }
  END {
    printf "night light: header %d pixels, %d changed; below %d pixels, %d off by more than 2, worst %d%s\n", header, headerChanged, tinted, wrong, worst, firstWrong ? " (first at " firstWrong ")" : ""
    exit (header == 401 * 49 && headerChanged == 0 && tinted > 180000 && wrong == 0) ? 0 : 1
  }' || e2e_fail "the night light's tint is not as expected"

# The GPS switch takes the click through the overlay: only its own pixels
# change (no receiver here, so no readout).
gps=$E2E_WORK/gps.png
e2e_click_switch "$E2E_ROW_GPS"
e2e_shot "$gps"
paste -d ' ' <(e2e_pixels "$night") <(e2e_pixels "$gps") | awk -v top=$((E2E_ROW_GPS + 17)) '
  $3 != $8 || $4 != $9 || $5 != $10 {
    if ($1 >= 320 && $1 < 386 && $2 >= top && $2 < top + 28) inSwitch++; else { outside++; if (!first) first = $1 "," $2 }
  }
  END {
    printf "GPS click: %d pixels of the switch changed, %d elsewhere%s\n", inSwitch, outside, first ? " (first at " first ")" : ""
    exit (inSwitch > 50 && outside == 0) ? 0 : 1
  }' || e2e_fail "the GPS switch did not toggle through the night light"

# Only what changed is painted again: the switch, not the window.
last=$(grep '^veloria-repaint' "$E2E_LOG" | tail -n1 | tr -d '\r')
awk -v top=$((E2E_ROW_GPS + 17)) '{ exit !($2 >= 300 && $3 >= top - 4 && $2 + $4 <= 401 && $3 + $5 <= top + 32) }' <<<"$last" ||
  e2e_fail "the GPS click repainted more than its switch: $last"
echo "GPS click repainted: ${last#veloria-repaint }"

# The keyboard: the click left the focus on the GPS switch; Tab moves it on
# to the night light's (the tab order runs weather, GPS, night light,
# torch) and Space turns the night light off. The window is then the one
# first shown but for the GPS switch, now on, and the focus ring around the
# night light's.
keyboard=$E2E_WORK/keyboard.png
# Each key waits for the repaint of the one before: a key typed while wine
# is still giving the window the focus would be lost.
e2e_key() {
  local before
  before=$(e2e_repaints)
  xdotool key --window "$E2E_WINDOW" "$1" 2>/dev/null || e2e_fail "xdotool could not type $1"
  e2e_wait_until 10 e2e_repainted_since "$before" || e2e_fail "no repaint within 10 s of $1"
}
xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || e2e_fail "xdotool could not focus the window"
sleep 0.5
e2e_key Tab
e2e_key space
e2e_shot "$keyboard"
paste -d ' ' <(e2e_pixels "$opened") <(e2e_pixels "$keyboard") | awk -v top=$((E2E_ROW_GPS + 17)) -v ring=$((E2E_ROW_NIGHT_LIGHT + 17)) '
  $3 != $8 || $4 != $9 || $5 != $10 {
    if ($1 >= 316 && $1 < 390 && $2 >= top - 4 && $2 < top + 32) inSwitch++
    else if (!($1 >= 316 && $1 < 390 && $2 >= ring - 4 && $2 < ring + 32)) { outside++; if (!first) first = $1 "," $2 }
  }
  END {
    printf "Tab, Space: night light off again; against the first screenshot %d pixels of the GPS switch differ, %d beyond the focus ring%s\n", inSwitch, outside, first ? " (first at " first ")" : ""
    exit (inSwitch > 50 && outside == 0) ? 0 : 1
  }' || e2e_fail "Tab and Space did not turn the night light off"

windows_before=$(e2e_viewable_windows)
e2e_click_switch "$E2E_ROW_TORCH"
sleep 1
windows_after=$(e2e_viewable_windows)
[ "$windows_after" -eq "$windows_before" ] ||
  e2e_fail "$windows_before top-level window(s) before the torch click, $windows_after after: $(xwininfo -root -children)"
echo "torch without a camera: $windows_after top-level window(s) before and after"

e2e_close "$E2E_WORK/close"

# At 144 DPI (a display scale of 1.5) the client area is 1.5 times larger:
# the program is aware of the monitor's DPI and lays out at that scale.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 ||
  e2e_fail "could not set wine's DPI"
E2E_CLEANUPS+=("wine reg delete 'HKCU\\Control Panel\\Desktop' /v LogPixels /f >/dev/null 2>&1")
: >"$E2E_LOG"
e2e_start "$E2E_WORK/veloria"
size=$(xwininfo -id "$E2E_WINDOW" | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w "x" h}')
[ "$size" = 602x852 ] || e2e_fail "at 144 DPI the window is $size, not 602 × 852"
echo "window at 144 DPI: $size"
e2e_close "$E2E_WORK/close"
echo "PASS: 401 × 568, matches the headless drawings, exact night light, GPS through it, keyboard, quiet torch, WM_CLOSE exits 0, scaled at 144 DPI"
