#!/usr/bin/env bash
# The inputs of tools/monkey.sh, on the X server that with-xvfb.sh set up:
#   monkey-run.sh VELORIA-EXE VELORIA-XCLOSE N SEED
# VELORIA-EXE may be a script that execs the program (wine's, for the
# Windows program), so that its process is the program's.
set -uo pipefail
. "$(dirname "$0")/../tests/e2e/common.sh"
exe=$1 xclose=$2 count=$3 seed=$4
RANDOM=$seed
work=$(mktemp -d)
log=$work/program.log
pid=
trap 'stop_program "$pid"; rm -rf "$work"' EXIT
last=
history=
fail() {
  echo "monkey: FAIL after $done_events of $count inputs (seed $seed, last input: $last): $*" >&2
  kill -0 "$pid" 2>/dev/null && ps -o stat=,pcpu=,wchan= -p "$pid" >&2
  [ -n "${MONKEY_DEBUG:-}" ] && { xwininfo -id "$window" | grep -E "Width|Height|Map State" >&2; xdotool search --name . getwindowname %@ >&2; echo "$history" >&2; }
  tail -n 20 "$log" >&2
  exit 1
}
done_events=0
# The RSS growth allowed after warm-up (see tools/monkey.sh).
allowance_mb=${MONKEY_RSS_MB:-10}

VELORIA_TRACE_STARTUP=1 VELORIA_TRACE_REPAINT=1 NO_AT_BRIDGE=1 "$exe" 2>"$log" &
pid=$!
# Polled rather than xdotool's --sync search, which gives up when a window
# vanishes under it (wine makes and destroys X windows of its own at start).
window=
for _ in $(seq 1 300); do
  window=$(xdotool search --onlyvisible --name '^Veloria$' 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no window"
for _ in $(seq 1 300); do grep -q '^veloria-first-complete-frame' "$log" && break; sleep 0.05; done

alive() { kill -0 "$pid" 2>/dev/null || fail "the program ended (crash?)"; }
repaints() { grep -c '^veloria-repaint' "$log"; }
fds() { ls /proc/"$pid"/fd | wc -l; }
# Resident memory of the process's own: anonymous and file pages, not the
# shared-memory segments through which images reach the X server (which
# keep the size of the largest frame drawn, as a bare GTK window's do).
rss() { awk '/^Rss(Anon|File):/ {s += $2} END {print s}' /proc/"$pid"/status; }

# A resize to a size that nothing else sets must repaint: a loop that does
# not answer within 2 s is hung. The window goes back to its design size.
probe() {
  local before deadline
  alive
  before=$(repaints)
  xdotool windowsize "$window" 403 571 2>/dev/null
  await_repaint_after "$before" 2 "a resize"
  xdotool windowsize "$window" 401 568 2>/dev/null
}

# await_repaint_after COUNT SECONDS WHAT: waits for a repaint beyond COUNT.
await_repaint_after() {
  local deadline=$(($(date +%s%N) + $2 * 1000000000))
  until [ "$(repaints)" -gt "$1" ]; do
    [ "$(date +%s%N)" -lt "$deadline" ] || fail "no repaint within $2 s of $3"
    sleep 0.02
  done
}

click_at() { xdotool mousemove --window "$window" "$1" "$2" click "$3" 2>/dev/null; }
# The GPS and weather switches on (rows at 173 and 370, switch at x 353).
click_at 353 204 1
click_at 353 401 1
probe

keys=(Tab shift+Tab space Return Escape Up Down Left Right Home End Page_Up Page_Down a z 0 F1)
sizes=("1 1" "8000 8000" "401 568" "200 300" "1200 900" "50 2000" "2000 50")
warm=$((count / 10))
base_fds=0 base_rss=0 trend=
for ((done_events = 0; done_events < count; done_events++)); do
  if [ "$done_events" -eq "$warm" ]; then
    # The torch asked for once (and the dialog that may answer closed):
    # the first request starts the system's camera framework, which keeps
    # a thread and its descriptors for the life of the process (under wine,
    # Media Foundation: one thread, four descriptors, about 2 MB; the next
    # requests add nothing).
    click_at 353 80 1
    sleep 1
    xdotool key Return 2>/dev/null
    click_at 353 80 1
    sleep 1
    xdotool key Return 2>/dev/null
    # Every size once before the measure starts: the allocator keeps what
    # the largest frame taught it.
    for size in "8000 8000" "1 1" "401 568"; do
      before=$(repaints)
      xdotool windowsize "$window" $size 2>/dev/null
      await_repaint_after "$before" 30 "a resize to $size"
    done
    probe
    base_fds=$(fds)
    base_rss=$(rss)
  fi
  w=$((RANDOM % 420)) h=$((RANDOM % 600)) kind=$((RANDOM % 10))
  last="$kind at $w,$h"
  history="$history $kind"
  case $kind in
    0 | 1 | 2) click_at "$w" "$h" 1 ;;
    3) click_at "$w" "$h" $((RANDOM % 2 ? 4 : 5)) ;;
    4) xdotool mousemove --window "$window" "$w" "$h" mousedown 1 mousemove --window "$window" \
         $((RANDOM % 420)) $((RANDOM % 600)) mouseup 1 2>/dev/null ;;
    5 | 6) xdotool key --window "$window" "${keys[RANDOM % ${#keys[@]}]}" 2>/dev/null ;;
    7) click_at "$w" "$h" 3 ;;
    8)
      size=${sizes[RANDOM % ${#sizes[@]}]}
      last="resize to $size"
      before=$(repaints)
      xdotool windowsize "$window" $size 2>/dev/null
      # A 64-megapixel frame takes seconds of software drawing, and so does
      # leaving it: work, not a hang. Its repaint and that of the way back
      # to the design size are awaited (30 s at most each).
      if [ "$size" = "8000 8000" ]; then
        await_repaint_after "$before" 30 "a resize to 8000 × 8000"
        before=$(repaints)
        xdotool windowsize "$window" 401 568 2>/dev/null
        await_repaint_after "$before" 30 "a resize back from 8000 × 8000"
      fi
      ;;
    9) xdotool mousemove --window "$window" "$w" "$h" 2>/dev/null ;;
  esac
  [ $((done_events % 25)) -eq 24 ] && probe
  if [ "$done_events" -gt "$warm" ] && [ $((done_events % (count / 10 > 0 ? count / 10 : 1))) -eq 0 ]; then
    trend+=" $(($(rss) / 1024))"
  fi
done
probe
sleep 0.5
end_fds=$(fds) end_rss=$(rss)
echo "monkey: $count inputs (seed $seed); descriptors $base_fds -> $end_fds; RSS $((base_rss / 1024)) -> $((end_rss / 1024)) MB after warm-up (MB each tenth:$trend); repaints $(repaints)"
[ "$end_fds" -le "$base_fds" ] || fail "descriptors grew from $base_fds to $end_fds"
[ "$end_rss" -le $((base_rss + allowance_mb * 1024)) ] || fail "RSS grew from $base_rss kB to $end_rss kB"
close_and_wait "$pid" 20 window_close "$window" "$xclose" ||
  fail "no exit within 20 s of the close request (or it could not be sent)"
pid=
[ "$CLOSED_STATUS" -eq 0 ] || fail "exit code $CLOSED_STATUS"
echo "monkey: PASS"
