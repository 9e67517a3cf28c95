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
. "$here/wine_e2e.sh"
exe=$1
post_close=$2
windows_render=$3
linux_render=${VELORIA_LINUX_RENDER:-}
e2e_need wine xdotool import compare convert identify od xwininfo


# match NAME SHOT DRAWN FUZZ LIMIT: at most LIMIT pixels differ by more than FUZZ.
match() { pictures_match "$@" || e2e_fail "$1: too many pixels differ (see $E2E_WORK/$1-diff.png with E2E_KEEP=1)"; }

# The X window that wine makes is exactly the client area, as with GTK.
wine_start "$exe"
size=$(window_size "$E2E_WINDOW")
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
# As on Linux: the exact tint below the header, the header untouched.
night_light_tinted "$opened" "$night" || e2e_fail "the night light's tint is not as expected"

# The GPS switch takes the click through the overlay: only its own pixels
# change (no receiver here, so no readout).
gps=$E2E_WORK/gps.png
e2e_click_switch "$E2E_ROW_GPS"
e2e_shot "$gps"
changed_only_in "$night" "$gps" 320 $((E2E_ROW_GPS + 17)) 386 $((E2E_ROW_GPS + 45)) ||
  e2e_fail "the GPS switch did not toggle through the night light"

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
xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || e2e_fail "xdotool could not focus the window"
sleep 0.5
e2e_key Tab
e2e_key space
e2e_shot "$keyboard"
changed_only_in "$opened" "$keyboard" 316 $((E2E_ROW_GPS + 13)) 390 $((E2E_ROW_GPS + 49)) \
  316 $((E2E_ROW_NIGHT_LIGHT + 13)) 390 $((E2E_ROW_NIGHT_LIGHT + 49)) ||
  e2e_fail "Tab and Space did not turn the night light off"

windows_before=$(windows_shown)
e2e_click_switch "$E2E_ROW_TORCH"
sleep 1
windows_after=$(windows_shown)
[ "$windows_after" -eq "$windows_before" ] ||
  e2e_fail "$windows_before top-level window(s) before the torch click, $windows_after after"
echo "torch without a camera: $windows_after top-level window(s) before and after"

wine_close "$post_close"

# At 144 DPI (a display scale of 1.5) the client area is 1.5 times larger:
# the program is aware of the monitor's DPI and lays out at that scale.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 ||
  e2e_fail "could not set wine's DPI"
E2E_CLEANUPS+=("wine reg delete 'HKCU\\Control Panel\\Desktop' /v LogPixels /f >/dev/null 2>&1")
: >"$E2E_LOG"
wine_start "$exe"
size=$(window_size "$E2E_WINDOW")
[ "$size" = 602x852 ] || e2e_fail "at 144 DPI the window is $size, not 602 × 852"
echo "window at 144 DPI: $size"
wine_close "$post_close"
echo "PASS: 401 × 568, matches the headless drawings, exact night light, GPS through it, keyboard, quiet torch, WM_CLOSE exits 0, scaled at 144 DPI"
