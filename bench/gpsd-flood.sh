#!/usr/bin/env bash
# How the window keeps up while a peer on gpsd's port floods it, beside the
# same figures with a quiet peer, in one run of the real program (release
# build) on a private X server, with a BME280-like device mocked by umockdev
# for the weather readout:
#   - the worst and median time from a resize to the repaint of the whole
#     window at its new size (VELORIA_TRACE_REPAINT=1), a resize every
#     half second;
#   - the weather ticks: repaints of the weather readout while the device's
#     temperature changes every half second (the readout reads it once a
#     second);
#   - after the flood: whether its last report is on screen (OCR, when
#     tesseract and its French model are installed) and the exit code on
#     close.
# The peer (bench/gpsd_flood_peer.py) answers on port 2947 in a private
# network namespace, where the program meets it and no other gpsd.
# Usage: bench/gpsd-flood.sh VELORIA-EXE XCLOSE [SECONDS]   (15 s by default)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:?usage: bench/gpsd-flood.sh VELORIA-EXE XCLOSE [SECONDS]}
xclose=${2:?usage: bench/gpsd-flood.sh VELORIA-EXE XCLOSE [SECONDS]}
seconds=${3:-15}

if [ -z "${VELORIA_BENCH_IN_NETNS:-}" ]; then
  for tool in unshare ip umockdev-run Xvfb xdotool python3; do
    command -v "$tool" >/dev/null || { echo "gpsd-flood: $tool is not installed; no figures" >&2; exit 1; }
  done
  VELORIA_BENCH_IN_NETNS=1 exec unshare -n bash "$0" "$@"
fi
if [ -z "${UMOCKDEV_DIR:-}" ]; then
  ip link set lo up || { echo "gpsd-flood: no loopback in the private namespace" >&2; exit 1; }
  exec "$root/tests/e2e/with-xvfb.sh" umockdev-run --device "$root/tests/e2e/bme280.umockdev" -- bash "$0" "$@"
fi

export LC_ALL=C.UTF-8
. "$root/bench/lib.sh"
device=$UMOCKDEV_DIR/sys/devices/platform/i2c-1/1-0076/iio:device0
work=$(mktemp -d)
log=$work/program.log
pid= peer=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$peer" ] && kill "$peer" 2>/dev/null && wait "$peer" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
die() {
  echo "gpsd-flood: $*" >&2
  tail -n 20 "$log" >&2
  exit 1
}

python3 "$root/bench/gpsd_flood_peer.py" 2947 "$seconds" "$work/flood-lines" &
peer=$!
for _ in $(seq 1 100); do python3 -c 'import socket; socket.create_connection(("127.0.0.1", 2947)).close()' \
  2>/dev/null && break; sleep 0.05; done

VELORIA_TRACE_STARTUP=1 VELORIA_TRACE_REPAINT=1 NO_AT_BRIDGE=1 "$exe" 2>"$log" &
pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Veloria$' | head -n1)
[ -n "$window" ] || die "no window within 30 s"
for _ in $(seq 1 300); do grep -q '^veloria-first-complete-frame' "$log" && break; sleep 0.05; done
# The GPS and weather switches on (rows at 173 and 370, switch at x 353).
xdotool mousemove --window "$window" 353 204 click 1 mousemove --window "$window" 353 401 click 1 \
  mousemove --window "$window" 200 20
sleep 2

# resize_ms W H: resizes the window and prints the milliseconds until the
# program has repainted it whole at that size (5000 when it never does).
resize_ms() {
  local from t0 line
  from=$(stat -c %s "$log")
  line="veloria-repaint 0.0 0.0 $1.0 $2.0"
  t0=$(now_ms)
  xdotool windowsize "$window" "$1" "$2" 2>/dev/null
  while ! tail -c +$((from + 1)) "$log" | grep -qx "$line"; do
    [ $(($(now_ms) - t0)) -lt 5000 ] || { echo 5000; return; }
    sleep 0.005
  done
  echo $(($(now_ms) - t0))
}

# phase NAME: resizes every half second and changes the temperature on the
# device every half second for the length of the run; prints the figures.
phase() {
  local from t0 i=0 latencies=() sizes=("420 600" "401 568" "380 540" "410 580")
  from=$(stat -c %s "$log")
  t0=$(now_ms)
  while [ $(($(now_ms) - t0)) -lt $((seconds * 1000)) ]; do
    printf '%s\n' $((20000 + i * 10)) >"$device/in_temp_input"
    latencies+=("$(resize_ms ${sizes[i % 4]})")
    i=$((i + 1))
    sleep_until_ms "$t0" $((i * 500))
  done
  local worst ticks
  worst=$(printf '%s\n' "${latencies[@]}" | sort -n | tail -n1)
  # Repaints that reach the weather labels (below y 437), resizes (whole
  # windows, from the corner) apart; a tick's rectangle may be joined with
  # the position labels' above it into one.
  ticks=$(tail -c +$((from + 1)) "$log" | awk '$1 == "veloria-repaint" && $3 + $5 > 437 && !($2 == 0 && $3 == 0)' | wc -l)
  printf '%-6s resize to repaint: worst %s ms, median %s ms over %d resizes; weather readout repaints: %d in %d s\n' \
    "$1" "$worst" "$(median "${latencies[@]}")" "${#latencies[@]}" "$ticks" "$seconds"
}

phase quiet
kill -USR1 "$peer"
phase flood
for _ in $(seq 1 100); do [ -s "$work/flood-lines" ] && break; sleep 0.1; done
echo "flood: $(cat "$work/flood-lines" 2>/dev/null || echo '?') distinct reports sent in $seconds s"

xdotool windowsize "$window" 401 568 2>/dev/null
sleep 1.5
if command -v tesseract >/dev/null && tesseract --list-langs 2>/dev/null | grep -qx fra; then
  import -window "$window" "$work/shot.png" 2>/dev/null
  convert "$work/shot.png" -crop 401x135+0+235 +repage -resize 400% -colorspace Gray -negate -threshold 60% \
    "$work/panel.png"
  panel=$(tesseract "$work/panel.png" - --psm 6 -l fra 2>/dev/null | tr -d ' \t' | tr '\n' ' ')
  case $panel in
    *"Latitude:43.30Nord"*"Longitude:5.37Est"*) echo "last report of the flood on screen: yes ($panel)" ;;
    *) echo "last report of the flood on screen: NO (OCR read: $panel)" ;;
  esac
fi

"$xclose" "$window" || die "could not send the close request"
timeout 20 tail --pid="$pid" -f /dev/null || die "no exit within 20 s of the close request"
wait "$pid"
code=$?
pid=
echo "exit code on close: $code"
