#!/usr/bin/env bash
# Where GTK draws the title bars itself (weston, as GNOME's mutter: no
# server-side decorations), they are dark: the main window's, and the error
# dialog's that the torch of a camera without one opens (through AT-SPI,
# which needs no pointer or keyboard, of which weston's headless seat has
# none).
#   title_bars_test.sh VELORIA-EXE VELORIA-XCLOSE MOCK-DEVICES   (under with-display.sh weston)
# weston's desktop is plain green: whatever is not green is a window or
# its title bar.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$1
mock=$3

A11Y_MOCK_DEVICES=$mock
. "$here/a11y_session.sh"
. "$here/e2e_lib.sh"
e2e_need convert identify od

# windows_box PNG: "x0 y0 x1 y1", the bounding box of what is not the
# desktop's green (a window's shadow only darkens the green).
windows_box() {
  pixels "$1" | awk '
    !($4 > 2 * $3 + 40 && $4 > 2 * $5 + 40) {
      if (n++ == 0) { x0 = x1 = $1; y0 = y1 = $2 }
      if ($1 < x0) x0 = $1; if ($1 > x1) x1 = $1; if ($2 < y0) y0 = $2; if ($2 > y1) y1 = $2
    }
    END { if (n) print x0, y0, x1 + 1, y1 + 1 }'
}

a11y_start_bus
e2e_start "$exe"
sleep 0.5
screen_grab "$E2E_WORK/window.png" || e2e_fail "weston-screenshooter took no screenshot"
read -r x0 y0 x1 y1 <<<"$(windows_box "$E2E_WORK/window.png")"
[ -n "$y1" ] || e2e_fail "no window on the screen"
bar=$((y1 - y0 - 568))
echo "main window: $((x1 - x0)) × $((y1 - y0)) at ($x0, $y0), title bar $bar pixels high"
[ $((x1 - x0)) -eq 401 ] && [ "$bar" -ge 20 ] && [ "$bar" -le 60 ] ||
  e2e_fail "the window with its title bar is $((x1 - x0)) × $((y1 - y0)), not 401 wide and 20 to 60 taller than 568"
main_level=$(mean_luminance "$E2E_WORK/window.png" "401x$bar+$x0+$y0")
echo "main window's title bar: mean grey level $main_level (a light theme's: about 215)"
[ "$main_level" -le 64 ] || e2e_fail "the main window's title bar is bright: mean grey level $main_level"

# The dialog lies over the main window, and is wider (420 pixels): part of
# each of its rows lies outside the main window's box, and whatever is not
# green there is the dialog's. Its title bar is GTK's, as high as the main
# window's.
a11y_read torch-dialog
sleep 0.5
screen_grab "$E2E_WORK/dialog.png" || e2e_fail "weston-screenshooter took no screenshot"
read -r top count level <<<"$(pixels "$E2E_WORK/dialog.png" | awk -v x0="$x0" -v y0="$y0" -v x1="$x1" -v y1="$y1" -v bar="$bar" '
  !($4 > 2 * $3 + 40 && $4 > 2 * $5 + 40) && !($1 >= x0 && $1 < x1 && $2 >= y0 && $2 < y1) {
    if (top == "") top = $2
    if ($2 < top + bar) { n++; grey += 0.2126 * $3 + 0.7152 * $4 + 0.0722 * $5 }
  }
  END { if (n) printf "%d %d %d\n", top, n, grey / n + 0.5 }')"
[ -n "$level" ] && [ "$count" -ge $((19 * bar)) ] ||
  e2e_fail "no dialog beside the main window (${count:-0} pixels of its title bar seen)"
echo "dialog's title bar (from y $top, the $count of its pixels beside the main window): mean grey level $level"
[ "$level" -le 64 ] || e2e_fail "the dialog's title bar is bright: mean grey level $level"
a11y_read dialog-ok
echo "PASS: GTK's title bars are dark: the main window's (mean grey level $main_level) and the dialog's ($level)"
