#!/usr/bin/env bash
# The night light tints everything below the header red at 48 % and leaves
# the header as it was; the torch switch, on a machine without a camera,
# moves and opens no dialog; Tab and Space work the switches.
#   night_aids_test.sh VELORIA-EXE VELORIA-XCLOSE   (under with-display.sh)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# No camera may be seen.
. "$here/without_cameras.sh"
. "$here/e2e_lib.sh"
exe=$1
xclose=$2
e2e_need convert identify od

e2e_start "$exe"
before=$E2E_WORK/before.png
night=$E2E_WORK/night.png
torch=$E2E_WORK/torch.png
e2e_shot "$before"
e2e_click_switch "$E2E_ROW_NIGHT_LIGHT"
e2e_shot "$night"

night_light_tinted "$before" "$night" || e2e_fail "the night light's tint is not as expected"

windows_before=$(windows_shown)
e2e_click_switch "$E2E_ROW_TORCH"
# A dialog, if one came, would be shown by the same turn of the loop that
# repainted the switch; give it a second all the same.
sleep 1
e2e_shot "$torch"
windows_after=$(windows_shown)
[ "$windows_after" -eq "$windows_before" ] ||
  e2e_fail "$windows_before top-level window(s) before the torch click, $windows_after after"
# The torch switch's pixels changed; nothing else did.
changed_only_in "$night" "$torch" 320 $((E2E_ROW_TORCH + 17)) 386 $((E2E_ROW_TORCH + 45)) ||
  e2e_fail "the torch click did not just move the torch switch"

# The keyboard: the click left the focus on the torch switch; Tab moves it
# on round the tab order (weather, GPS, night light, torch) to the night
# light's, and Space turns the night light off. The window is then the one
# first shown but for the torch switch, now on, and the focus ring around
# the night light's.
e2e_key Tab
e2e_key Tab
e2e_key Tab
e2e_key space
keyboard=$E2E_WORK/keyboard.png
e2e_shot "$keyboard"
changed_only_in "$before" "$keyboard" 316 $((E2E_ROW_TORCH + 13)) 390 $((E2E_ROW_TORCH + 49)) \
  316 $((E2E_ROW_NIGHT_LIGHT + 13)) 390 $((E2E_ROW_NIGHT_LIGHT + 49)) ||
  e2e_fail "Tab and Space did not turn the night light off"

e2e_close "$xclose"
echo "PASS: night light tint exact below the header, header untouched; torch without a camera: switch moved, no dialog; Tab and Space turn the night light off"
