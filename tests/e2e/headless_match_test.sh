#!/usr/bin/env bash
# The real program's window, as the display server shows it, matches the
# headless platform's drawing of the same state: first as opened, then with
# the night light and the torch switched on by clicks. Both draw with the
# same cairo canvas, so only a few antialiased pixels may differ. On a
# display of scale VELORIA_DISPLAY_SCALE (a compositor's output scale) the
# window is drawn at that resolution, not enlarged, and so matches the
# headless drawing at that scale.
#   headless_match_test.sh VELORIA-EXE VELORIA-XCLOSE VELORIA-E2E-RENDER
# The interface font is pinned for GTK (its settings file) and for the
# headless drawing alike, whatever fontconfig would pick for "Sans".
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# The torch must find no camera here.
. "$here/without_cameras.sh"
. "$here/e2e_lib.sh"
exe=$1
xclose=$2
render=$3
e2e_need compare identify
font=${VELORIA_E2E_FONT:-DejaVu Sans}
fc-list : family | tr ',' '\n' | grep -qx "$font" || e2e_skip "the font \"$font\" is not installed"

mkdir -p "$E2E_WORK/config/gtk-4.0"
printf '[Settings]\ngtk-font-name=%s 10\n' "$font" >"$E2E_WORK/config/gtk-4.0/settings.ini"

scale=${VELORIA_DISPLAY_SCALE:-1}
# match NAME SCREENSHOT RENDERING: at most 0.2 % of the pixels (455 of
# 227,768 at scale 1) differ by more than 3 %.
match() {
  pictures_match "$1" "$2" "$3" 3% $((455 * scale * scale)) ||
    e2e_fail "$1: the screenshot differs from the headless drawing (see $E2E_WORK/$1-diff.png with E2E_KEEP=1)"
}

XDG_CONFIG_HOME=$E2E_WORK/config e2e_start "$exe"
size=$(window_size "$E2E_WINDOW")
[ "$size" = 401x568 ] || e2e_fail "the window is not 401 × 568 but $size"

# The very first frame is the whole window: its draw prints both marks,
# one after the other, with no repaint between.
after_first=$(awk '/^veloria-first-frame/ {getline; print $1; exit}' "$E2E_LOG")
[ "$after_first" = veloria-first-complete-frame ] || e2e_fail "the first frame was not the whole window"
e2e_shot "$E2E_WORK/opened.png"
shot_size=$(identify -format '%wx%h' "$E2E_WORK/opened.png")
[ "$shot_size" = $((401 * scale))x$((568 * scale)) ] || e2e_fail "the screenshot has $shot_size pixels, not 401 × 568 at scale $scale"
"$render" "$E2E_WORK/opened-headless.png" --font "$font" --scale "$scale" || e2e_fail "the headless drawing failed"
match opened "$E2E_WORK/opened.png" "$E2E_WORK/opened-headless.png"

e2e_click_switch "$E2E_ROW_NIGHT_LIGHT"
e2e_click_switch "$E2E_ROW_TORCH"
e2e_shot "$E2E_WORK/switched.png"
"$render" "$E2E_WORK/switched-headless.png" --font "$font" --scale "$scale" \
  --click 353,$((E2E_ROW_NIGHT_LIGHT + 31)) --click 353,$((E2E_ROW_TORCH + 31)) || e2e_fail "the headless drawing failed"
match switched "$E2E_WORK/switched.png" "$E2E_WORK/switched-headless.png"

e2e_close "$xclose"
echo "PASS: the screenshots match the headless drawings in \"$font\" at scale $scale"
