#!/usr/bin/env bash
# veloria -n: the window is red from its very first frame. The screenshot
# taken as soon as the program marks its first frame is already tinted below
# the header (red well above green and blue), the header is not, and the
# window then closes with code 0.
#   night_light_start_test.sh VELORIA-EXE VELORIA-XCLOSE   (under with-xvfb.sh)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/without_cameras.sh"
. "$here/e2e_lib.sh"
exe=$1
xclose=$2
e2e_need xdotool import convert

# mean_rgb PNG GEOMETRY: the region's mean red, green and blue, 0 to 255.
mean_rgb() {
  convert "$1" -crop "$2" +repage -format '%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)]' info:
}

for option in -n --night-light; do
  printf '#!/bin/sh\nexec "%s" %s\n' "$exe" "$option" >"$E2E_WORK/night-light"
  chmod +x "$E2E_WORK/night-light"
  ASAN_OPTIONS=${ASAN_OPTIONS:-verify_asan_link_order=0} VELORIA_TRACE_STARTUP=1 \
    timeout "$E2E_LIFELINE" "$E2E_WORK/night-light" 2>"$E2E_LOG" &
  E2E_PID=$!
  e2e_wait_until 30 grep -q '^veloria-first-frame' "$E2E_LOG" || e2e_fail "$option: no first frame within 30 s"
  E2E_WINDOW=$(xdotool search --onlyvisible --name '^Veloria$' | head -n1)
  [ -n "$E2E_WINDOW" ] || e2e_fail "$option: no window named Veloria"
  shot=$E2E_WORK/first-frame$option.png
  import -window "$E2E_WINDOW" "$shot" 2>/dev/null || e2e_fail "$option: no screenshot"
  read -r r g b <<<"$(mean_rgb "$shot" 401x500+0+60)"
  [ "$r" -ge $((g + 80)) ] && [ "$r" -ge $((b + 80)) ] ||
    e2e_fail "$option: below the header the first frame is not red (mean $r $g $b)"
  read -r hr hg hb <<<"$(mean_rgb "$shot" 401x40+0+4)"
  [ "$hr" -le $((hg + 20)) ] || e2e_fail "$option: the header is tinted too (mean $hr $hg $hb)"
  echo "$option: first frame below the header $r $g $b, header $hr $hg $hb"
  e2e_close "$xclose"
done
