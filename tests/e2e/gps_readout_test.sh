#!/usr/bin/env bash
# With gpsd on its default port, a click on the GPS switch and a Paris fix
# from the receiver put the latitude, longitude and altitude on screen.
#   gps_readout_test.sh VELORIA-EXE VELORIA-XCLOSE NMEA-FEED   (under with-xvfb.sh)
# gpsd runs on port 2947 in a private network namespace, so that the program
# (which always asks the default port) meets this gpsd and no other.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$1
xclose=$2
feed=$3

if [ -z "${VELORIA_E2E_IN_NETNS:-}" ]; then
  command -v unshare >/dev/null || { echo "SKIP: unshare (util-linux) is not installed" >&2; exit 77; }
  command -v ip >/dev/null || { echo "SKIP: ip (iproute2) is not installed" >&2; exit 77; }
  if ! unshare -n true 2>/dev/null; then
    echo "SKIP: unshare -n is not permitted here; the program only asks gpsd's default port 2947," >&2
    echo "      which cannot be given to a test gpsd outside a private network namespace" >&2
    exit 77
  fi
  # X reaches the server through its socket file, which the namespace keeps.
  VELORIA_E2E_IN_NETNS=1 exec unshare -n bash "$0" "$@"
fi

. "$here/e2e_lib.sh"
e2e_need gpsd xdotool import ip
e2e_need_ocr
ip link set lo up || e2e_fail "could not bring up the loopback in the private namespace"

feed_port=2948
spool=$E2E_WORK/nmea
"$feed" "$feed_port" "$spool" &
feed_pid=$!
E2E_CLEANUPS+=('kill $feed_pid 2>/dev/null; wait $feed_pid 2>/dev/null')
. "$E2E_HERE/nmea.sh"
# gpsd gives up a source that does not answer when it starts.
e2e_wait_until 10 listens "$feed_port" || e2e_fail "the NMEA feed does not listen on $feed_port within 10 s"

{
  # 48.8566 N, 2.3522 E, 35.0 m above the geoid, geoid separation 0.0.
  nmea "GPGGA,120000.00,4851.3960,N,00221.1320,E,1,08,0.9,35.0,M,0.0,M,,"
  nmea "GPRMC,120000.00,A,4851.3960,N,00221.1320,E,0.0,0.0,010124,,,A"
} >"$spool.tmp"

timeout "$E2E_LIFELINE" gpsd -N -n -S 2947 -F "$E2E_WORK/gpsd.sock" "tcp://127.0.0.1:$feed_port" 2>"$E2E_WORK/gpsd.log" &
gpsd_pid=$!
E2E_CLEANUPS+=('kill $gpsd_pid 2>/dev/null; wait $gpsd_pid 2>/dev/null')
e2e_wait_until 10 listens 2947 || { cat "$E2E_WORK/gpsd.log" >&2; e2e_fail "gpsd does not listen on 2947 within 10 s"; }

e2e_start "$exe"
e2e_click_switch "$E2E_ROW_GPS"
mv "$spool.tmp" "$spool"

# The GPS readout panel: latitude, longitude (two lines each), altitude.
panel=(0 235 401 135)
e2e_ocr_until 20 "35.00 m" "${panel[@]}" || e2e_fail "no \"35.00 m\" on screen within 20 s; OCR read: $E2E_OCR"
for text in "Latitude : 48.86 Nord" "Longitude : 2.35 Est" "Altitude : 35.00 m"; do
  e2e_ocr_has "$text" || e2e_fail "\"$text\" is not on screen; OCR read: $E2E_OCR"
done
e2e_close "$xclose"
echo "PASS: after a click on the GPS switch, the Paris fix from gpsd on port 2947 is on screen:"
echo "$E2E_OCR"
