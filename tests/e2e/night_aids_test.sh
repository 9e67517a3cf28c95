#!/usr/bin/env bash
# The night light tints everything below the header red at 48 % and leaves
# the header as it was; the torch switch, on a machine without a camera,
# moves and opens no dialog.
#   night_aids_test.sh VELORIA-EXE VELORIA-XCLOSE   (under with-xvfb.sh)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# No camera may be seen.
. "$here/without_cameras.sh"
. "$here/e2e_lib.sh"
exe=$1
xclose=$2
e2e_need xdotool import convert identify od xwininfo

e2e_start "$exe"
before=$E2E_WORK/before.png
night=$E2E_WORK/night.png
torch=$E2E_WORK/torch.png
e2e_shot "$before"
e2e_click_switch "$E2E_ROW_NIGHT_LIGHT"
e2e_shot "$night"

# Every pixel below the header becomes round(0.48 × (254, 27, 27) + 0.52 ×
# the pixel before), give or take 2, except the overlay's outline (its edge
# pixels) and the switch that was clicked; every header pixel stays as it was.
paste -d ' ' <(e2e_pixels "$before") <(e2e_pixels "$night") | awk '
  function round(v) { return int(v + 0.5) }
  function off(a, b) { return a > b ? a - b : b - a }
  {
    x = $1; y = $2
    if (y < 49) {
      header++
      if ($3 != $8 || $4 != $9 || $5 != $10) { headerChanged++; if (!firstHeader) firstHeader = x "," y }
      next
    }
    if (x == 0 || x == 400 || y == 49 || y == 567) next
    if (x >= 316 && x <= 390 && y >= 124 && y <= 160) next
    tinted++
    r = round(0.48 * 254 + 0.52 * $3); g = round(0.48 * 27 + 0.52 * $4); b = round(0.48 * 27 + 0.52 * $5)
    d = off(r, $8); if (off(g, $9) > d) d = off(g, $9); if (off(b, $10) > d) d = off(b, $10)
    if (d > worst) worst = d
    if (d > 2) { wrong++; if (!firstWrong) firstWrong = x "," y " was (" $3 "," $4 "," $5 ") became (" $8 "," $9 "," $10 ") expected (" r "," g "," b ")" }
  }
  END {
    printf "header: %d pixels, %d changed%s\n", header, headerChanged, firstHeader ? " (first at " firstHeader ")" : ""
    printf "below the header: %d pixels checked, %d off by more than 2, worst off by %d%s\n", tinted, wrong, worst, firstWrong ? " (first at " firstWrong ")" : ""
    exit (header == 401 * 49 && headerChanged == 0 && tinted > 180000 && wrong == 0) ? 0 : 1
  }' || e2e_fail "the night light's tint is not as expected"

windows_before=$(e2e_viewable_windows)
e2e_click_switch "$E2E_ROW_TORCH"
# A dialog, if one came, would be shown by the same turn of the loop that
# repainted the switch; give it a second all the same.
sleep 1
e2e_shot "$torch"
windows_after=$(e2e_viewable_windows)
[ "$windows_after" -eq "$windows_before" ] ||
  e2e_fail "$windows_before top-level window(s) before the torch click, $windows_after after: $(xwininfo -root -children)"
# The torch switch's pixels changed; nothing else did.
paste -d ' ' <(e2e_pixels "$night") <(e2e_pixels "$torch") | awk '
  $3 != $8 || $4 != $9 || $5 != $10 {
    if ($1 >= 320 && $1 < 386 && $2 >= 66 && $2 < 94) inSwitch++; else { outside++; if (!first) first = $1 "," $2 }
  }
  END {
    printf "torch click: %d pixels of the switch changed, %d elsewhere%s\n", inSwitch, outside, first ? " (first at " first ")" : ""
    exit (inSwitch > 50 && outside == 0) ? 0 : 1
  }' || e2e_fail "the torch click did not just move the torch switch"

e2e_close "$xclose"
echo "PASS: night light tint exact below the header, header untouched; torch without a camera: switch moved, no dialog"
