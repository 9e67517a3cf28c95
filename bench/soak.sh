#!/usr/bin/env bash
# Soak figures of a release build left running with both readouts on: a
# real gpsd on port 2947 (private network namespace) fed NMEA at 1 Hz with a
# position that moves every second, and a BME280-like device mocked by
# umockdev, on a private X server.
#   bash bench/soak.sh MINUTES
# After a minute of warm-up, samples every 10 s and prints:
#   - RSS (the process's anonymous and file pages) at the start and end of
#     the measure and its trend per hour (least-squares slope);
#   - open descriptors at the start and end;
#   - wake-ups a second: the times a thread of the program went to sleep and
#     was woken (its voluntary context switches), all threads together
#     (target: at most 3, one per gpsd report burst and one per timer tick);
#     the times another process took the processor from a running thread
#     (involuntary switches) are no wake-up and are printed apart;
#   - CPU: user + system time over wall time.
# A window manager (openbox, the Raspberry Pi desktop's X11 one) runs as in a
# desktop session: without one GTK asks the server at every frame whether a
# manager has appeared, three round trips that no user's session has.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:?usage: bench/soak.sh MINUTES}
build=$root/build-release

if [ -z "${VELORIA_SOAK_INSIDE:-}" ]; then
  for tool in Xvfb xdotool gpsd umockdev-run unshare ip openbox xprop; do
    command -v "$tool" >/dev/null || { echo "soak: $tool is not installed" >&2; exit 1; }
  done
  if [ ! -x "$build/app/veloria" ] || [ ! -x "$build/tests/e2e/veloria-e2e-nmea-feed" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    nice -n 10 cmake --build "$build" --target veloria veloria-e2e-nmea-feed >/dev/null
  fi
  VELORIA_SOAK_INSIDE=1 exec unshare -n "$root/tests/e2e/with-xvfb.sh" \
    umockdev-run --device "$root/tests/e2e/bme280.umockdev" -- bash "$0" "$@"
fi

export LC_ALL=C.UTF-8
work=$(mktemp -d)
log=$work/program.log
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
die() {
  echo "soak: $*" >&2
  tail -n 20 "$log" >&2 2>/dev/null
  exit 1
}
ip link set lo up || die "no loopback in the private namespace"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || die "openbox did not start"

. "$root/tests/e2e/nmea.sh"
# A receiver on 127.0.0.1:2948 that gpsd reads; the spool gets a new fix
# every second.
feed_port=2948
spool=$work/nmea
"$build/tests/e2e/veloria-e2e-nmea-feed" "$feed_port" "$spool" $((minutes * 60 + 300)) &
pids+=($!)
(
  n=0
  while :; do
    minutes_text=$(printf '%07.4f' "$(awk -v n=$n 'BEGIN {print 51.3960 + (n % 600) / 10000}')")
    time_text=$(printf '12%02d%02d.00' $((n / 60 % 60)) $((n % 60)))
    {
      nmea "GPGGA,$time_text,48$minutes_text,N,00221.1320,E,1,08,0.9,35.0,M,0.0,M,,"
      nmea "GPRMC,$time_text,A,48$minutes_text,N,00221.1320,E,0.0,0.0,010124,,,A"
    } >"$spool.tmp"
    mv "$spool.tmp" "$spool"
    n=$((n + 1))
    sleep 1
  done
) &
pids+=($!)
for _ in $(seq 1 100); do listens "$feed_port" && break; sleep 0.1; done
gpsd -N -n -S 2947 -F "$work/gpsd.sock" "tcp://127.0.0.1:$feed_port" 2>"$work/gpsd.log" &
pids+=($!)
for _ in $(seq 1 100); do listens 2947 && break; sleep 0.1; done
listens 2947 || die "gpsd does not listen on 2947"

VELORIA_TRACE_STARTUP=1 VELORIA_TRACE_REPAINT=1 NO_AT_BRIDGE=1 "$build/app/veloria" 2>"$log" &
pid=$!
pids+=($pid)
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Veloria$' 2>/dev/null | head -n1) || die "no window"
for _ in $(seq 1 300); do grep -q '^veloria-first-complete-frame' "$log" && break; sleep 0.05; done
xdotool mousemove --window "$window" 353 204 click 1 mousemove --window "$window" 353 401 click 1 \
  mousemove --window "$window" 200 20

rss() { awk '/^Rss(Anon|File):/ {s += $2} END {print s}' /proc/"$pid"/status; }
fds() { ls /proc/"$pid"/fd | wc -l; }
# switches voluntary|nonvoluntary: that kind of context switch, all threads.
switches() {
  local total=0 v f
  for f in /proc/"$pid"/task/*/status; do
    v=$(awk -v k="$1_ctxt_switches:" '$1 == k {s += $2} END {print s + 0}' "$f" 2>/dev/null || echo 0)
    total=$((total + v))
  done
  echo "$total"
}
cpu_ticks() { awk '{print $14 + $15}' /proc/"$pid"/stat; }
# One line a thread: its id, name and wake-ups so far.
thread_switches() {
  local f
  for f in /proc/"$pid"/task/*/status; do
    awk -v t="${f%/status}" '/^Name:/ {n = $2} /^voluntary_ctxt_switches:/ {s += $2}
      END {sub(/.*\//, "", t); print t, n, s + 0}' "$f" 2>/dev/null
  done
}

sleep "${SOAK_WARMUP:-60}"
kill -0 "$pid" 2>/dev/null || { wait "$pid"; die "the program ended during the warm-up (exit status $?)"; }
# The GPS panel (y 235..370) is repainted at each new fix.
grep -q '^veloria-repaint [0-9.]* 2[34][0-9]\.' "$log" || die "no position shown during the warm-up"
if [ -n "${SOAK_STRACE:-}" ]; then
  # Which calls end the waits: a few seconds of the main thread's system calls.
  timeout "$SOAK_STRACE" strace -tt -p "$pid" -o "$work/strace" 2>/dev/null
  cp "$work/strace" "${SOAK_STRACE_OUT:-/tmp/veloria-soak.strace}"
fi
thread_switches >"$work/threads.start"
start_repaints=$(grep -c '^veloria-repaint' "$log")
start=$(date +%s%N) start_switches=$(switches voluntary) start_preempted=$(switches nonvoluntary) start_cpu=$(cpu_ticks) start_fds=$(fds) start_rss=$(rss)
samples=$work/samples
: >"$samples"
end_at=$(($(date +%s) + minutes * 60))
while [ "$(date +%s)" -lt "$end_at" ]; do
  sleep 10
  kill -0 "$pid" 2>/dev/null || { wait "$pid"; die "the program ended (exit status $?)"; }
  echo "$((($(date +%s%N) - start) / 1000000)) $(rss)" >>"$samples"
done
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
thread_switches >"$work/threads.end"
end_switches=$(switches voluntary) end_preempted=$(switches nonvoluntary) end_cpu=$(cpu_ticks) end_fds=$(fds) end_rss=$(rss)
hz=$(getconf CLK_TCK)
slope=$(awk '{n++; sx += $1; sy += $2; sxx += $1 * $1; sxy += $1 * $2}
  END {d = n * sxx - sx * sx; print (n > 1 && d != 0 ? (n * sxy - sx * sy) / d * 3600000 / 1024 : 0)}' "$samples")
repaints=$(grep -c '^veloria-repaint' "$log")
awk -v m="$minutes" -v rs="$start_rss" -v re="$end_rss" -v slope="$slope" -v fs="$start_fds" -v fe="$end_fds" \
  -v rp=$((repaints - start_repaints)) -v sw=$((end_switches - start_switches)) -v pre=$((end_preempted - start_preempted)) -v cpu=$((end_cpu - start_cpu)) -v hz="$hz" -v ms="$elapsed_ms" 'BEGIN {
  printf "soak: %d min after 1 min of warm-up, GPS and weather on, a new fix every second\n", m
  printf "  RSS: %.1f MB -> %.1f MB, trend %+.2f MB per hour\n", rs / 1024, re / 1024, slope
  printf "  descriptors: %d -> %d\n", fs, fe
  printf "  wake-ups: %.2f per second (all threads; target <= 3)\n", sw / (ms / 1000)
  printf "  preempted by other processes: %.2f per second\n", pre / (ms / 1000)
  printf "  CPU: %.2f %%\n", cpu / hz / (ms / 1000) * 100
  printf "  repaints: %.2f per second (the GPS labels at each new fix, the weather labels at each tick)\n", rp / (ms / 1000)
}'
[ -n "${SOAK_DEBUG:-}" ] && { grep -c "^veloria-repaint" "$log"; grep "^veloria-repaint" "$log" | sort | uniq -c; }
# Wake-ups a second by thread.
awk -v ms="$elapsed_ms" 'NR == FNR {start[$1] = $3; next}
  {printf "    thread %s (%s): %.2f per second\n", $1, $2, ($3 - start[$1]) / (ms / 1000)}' \
  "$work/threads.start" "$work/threads.end"
