#!/usr/bin/env bash
# The real Windows program under wine with the system's own location, sensor
# and camera services, which wine lacks (no Location or Sensor API class is
# registered, Media Foundation lists no camera): the torch, GPS and weather
# switches all toggle, no other window opens, nothing is written into the
# readout panels, and closing the window ends the program with exit code 0,
# with the GPS and the weather still on.
#   absent_devices_test.sh VELORIA-EXE POST-CLOSE-EXE
#   (under with-xvfb.sh, with the wine prefix of tools/wine-env.sh)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../e2e/e2e_lib.sh"
exe=$1
post_close=$2
e2e_need wine xdotool xwininfo import convert od identify

printf '#!/bin/sh\nexec wine "%s"\n' "$exe" >"$E2E_WORK/veloria"
printf '#!/bin/sh\nexec wine "%s"\n' "$post_close" >"$E2E_WORK/close"
chmod +x "$E2E_WORK/veloria" "$E2E_WORK/close"

# The readout panels' pixels, GPS (y 235..370) and weather (y 432..568).
panels() { pixels "$1" | awk '$2 >= 235 && $2 < 370 || $2 >= 432' | md5sum; }

# steady FILE: a screenshot once it has stayed the same for a second (the
# first frames may still be drawing the background).
steady() {
  local previous="" now same=0
  for _ in $(seq 1 40); do
    e2e_shot "$1"
    now=$(md5sum <"$1")
    if [ "$now" = "$previous" ]; then
      same=$((same + 1))
      [ $same -ge 4 ] && return 0
    else
      same=0
    fi
    previous=$now
    sleep 0.25
  done
  e2e_fail "the window does not settle"
}

e2e_start "$E2E_WORK/veloria"
windows=$(windows_shown)
# The torch's row lies outside the panels: its click comes first.
e2e_click_switch "$E2E_ROW_TORCH"
steady "$E2E_WORK/before.png"
e2e_click_switch "$E2E_ROW_GPS"
e2e_click_switch "$E2E_ROW_WEATHER"
# Two weather ticks, and time for a location report that will not come.
sleep 2.5
kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended after the switches were turned on"
[ "$(windows_shown)" -eq "$windows" ] || e2e_fail "a window opened beside the main window"
e2e_shot "$E2E_WORK/on.png"
# The GPS and weather switches moved, the panels stayed as they were.
[ "$(pixels "$E2E_WORK/before.png" | md5sum)" != "$(pixels "$E2E_WORK/on.png" | md5sum)" ] ||
  e2e_fail "the switches did not move"
[ "$(panels "$E2E_WORK/before.png")" = "$(panels "$E2E_WORK/on.png")" ] ||
  e2e_fail "something was written into the readout panels"
echo "torch, GPS and weather on: no dialog, panels unchanged"

# Torch off again (as a user would), GPS and weather left on for the close.
e2e_click_switch "$E2E_ROW_TORCH"
[ "$(windows_shown)" -eq "$windows" ] || e2e_fail "a window opened when the torch went off"
e2e_close "$E2E_WORK/close"
echo "closed with exit code 0"
