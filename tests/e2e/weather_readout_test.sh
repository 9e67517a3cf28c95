#!/usr/bin/env bash
# A BME280-like IIO device mocked under the real /sys paths: a click on the
# weather switch puts its readings on screen after a tick; a reading changed
# on the device shows at the next tick, and a device gone shows "NAN" without
# ending the program.
#   weather_readout_test.sh VELORIA-EXE VELORIA-XCLOSE LOCALE [full]
# LOCALE sets the decimal separator (C.UTF-8: full stop, fr_FR.UTF-8: comma);
# "full" adds the change and the removal of the device.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$1
xclose=$2
locale_name=$3
full=${4:-}

if [ -z "${UMOCKDEV_DIR:-}" ]; then
  command -v umockdev-run >/dev/null || { echo "SKIP: umockdev-run is not installed" >&2; exit 77; }
  wanted=$(echo "$locale_name" | tr 'A-Z' 'a-z' | tr -d '-')
  if ! locale -a 2>/dev/null | tr 'A-Z' 'a-z' | tr -d '-' | grep -qx "$wanted"; then
    echo "SKIP: the locale $locale_name is not installed" >&2
    exit 77
  fi
  exec umockdev-run --device "$here/bme280.umockdev" -- bash "$0" "$@"
fi

. "$here/e2e_lib.sh"
e2e_need xdotool import
e2e_need_ocr

device=$UMOCKDEV_DIR/sys/devices/platform/i2c-1/1-0076/iio:device0
[ -f "$device/in_temp_input" ] || e2e_fail "the mocked device is not at $device"
if [ "$locale_name" = C.UTF-8 ]; then sep=.; else sep=,; fi

LC_ALL=$locale_name e2e_start "$exe"
# The readouts appear at the timer's first tick, a second after the click.
clicked=$(date +%s%N)
e2e_click_switch "$E2E_ROW_WEATHER"
panel=(0 432 401 136)
e2e_ocr_until 15 "Pression: 1013${sep}25 hPa" "${panel[@]}" ||
  e2e_fail "no \"Pression: 1013${sep}25 hPa\" within 15 s of the click; OCR read: $E2E_OCR"
shown_after_ms=$((($(date +%s%N) - clicked) / 1000000))
for text in "Température: 21${sep}50 °C" "Humidité: 45${sep}00%"; do
  e2e_ocr_has "$text" || e2e_fail "\"$text\" is not on screen; OCR read: $E2E_OCR"
done
echo "readings shown ${shown_after_ms} ms after the click:"
echo "$E2E_OCR"

if [ "$full" = full ]; then
  # The kernel's sysfs replaces an attribute's value in place; so does this.
  printf '%s\n' -4250 >"$device/in_temp_input"
  e2e_ocr_until 5 "Température: -4${sep}25 °C" "${panel[@]}" ||
    e2e_fail "the changed temperature is not on screen within 5 s; OCR read: $E2E_OCR"
  echo "changed temperature shown:"
  echo "$E2E_OCR"

  # The device goes away as on an unplugged bus: its directory and its links.
  rm -rf "$device" "$UMOCKDEV_DIR/sys/bus/iio/devices/iio:device0" "$UMOCKDEV_DIR/sys/class/iio/iio:device0"
  e2e_ocr_until 5 "Température: NAN °C" "${panel[@]}" ||
    e2e_fail "no \"NAN\" within 5 s of the device's removal; OCR read: $E2E_OCR"
  for text in "Pression: NAN hPa" "Humidité: NAN%"; do
    e2e_ocr_has "$text" || e2e_fail "\"$text\" is not on screen; OCR read: $E2E_OCR"
  done
  # Still alive and ticking a while later.
  sleep 1.5
  kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended after the device went away"
  echo "device removed:"
  echo "$E2E_OCR"
fi

e2e_close "$xclose"
echo "PASS: weather readings under $locale_name${full:+, through a change and a removal of the device}"
