# Shared steps of the end-to-end test scripts (sourced, under
# with-display.sh, on X11 or a Wayland compositor): start the program, click
# and type like a user, take screenshots, read text back with OCR, and end
# the program cleanly. Every wait polls with a time limit.
#
# The window's geometry in logical pixels: a 49-pixel header, then rows of 62
# (torch 49, night light 111, GPS 173, weather 370), each with its switch at
# x 320..386, y 17..45 inside the row; the GPS readout panel 235..370, the
# weather readout panel 432..568.

# Characters, not bytes, in the texts compared; the program's own locale is
# the caller's choice (LC_ALL=... e2e_start).
export LC_ALL=C.UTF-8

E2E_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$E2E_HERE/common.sh"

E2E_ROW_TORCH=49
E2E_ROW_NIGHT_LIGHT=111
E2E_ROW_GPS=173
E2E_ROW_WEATHER=370

E2E_WORK=$(mktemp -d)
E2E_LOG=$E2E_WORK/program.log
E2E_PID=
E2E_WINDOW=
E2E_CLEANUPS=()

e2e_cleanup() {
  local c
  stop_program "$E2E_PID"
  for c in "${E2E_CLEANUPS[@]}"; do eval "$c"; done
  if [ -n "${E2E_KEEP:-}" ]; then
    echo "kept: $E2E_WORK" >&2
  else
    rm -rf "$E2E_WORK"
  fi
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM

e2e_fail() {
  echo "FAIL: $*" >&2
  if [ -s "$E2E_LOG" ]; then
    echo "--- program's stderr (last 40 lines):" >&2
    tail -n 40 "$E2E_LOG" >&2
  fi
  exit 1
}

e2e_skip() {
  echo "SKIP: $*" >&2
  exit 77
}

e2e_need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || e2e_skip "$tool is not installed"
  done
}

# e2e_wait_until SECONDS CMD...: polls CMD every 0.1 s until it succeeds.
e2e_wait_until() { wait_until "$@"; }

# A lifeline for what a test starts: ended after this many seconds even if
# the test itself is killed (CTest's time limit is 120 s).
E2E_LIFELINE=100

# e2e_start EXE: starts the program with startup and repaint traces on and
# waits until its first complete frame (images included) is drawn. Extra
# environment comes from the caller's exports. Sets E2E_PID and E2E_WINDOW.
e2e_start() {
  ASAN_OPTIONS=${ASAN_OPTIONS:-verify_asan_link_order=0:detect_leaks=1} \
    LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$E2E_HERE/leak_suppressions.txt:print_suppressions=0} \
    VELORIA_TRACE_STARTUP=1 VELORIA_TRACE_REPAINT=1 timeout "$E2E_LIFELINE" "$1" 2>"$E2E_LOG" &
  E2E_PID=$!
  e2e_wait_until 30 e2e_find_window || e2e_fail "no window named Veloria within 30 s"
  e2e_wait_until 30 grep -q '^veloria-first-complete-frame' "$E2E_LOG" || e2e_fail "no complete frame within 30 s"
}

e2e_find_window() { E2E_WINDOW=$(window_find Veloria); }

e2e_repaints() { grep -c '^veloria-repaint' "$E2E_LOG"; }

# e2e_click_switch ROW_TOP: a real pointer click at the centre of the row's
# switch, then waits for the repaint it causes.
e2e_click_switch() {
  local before
  before=$(e2e_repaints)
  window_pointer "$E2E_WINDOW" click 353 $(($1 + 31)) move 200 20 || e2e_fail "could not click at (353, $(($1 + 31)))"
  e2e_wait_until 10 e2e_repainted_since "$before" || e2e_fail "no repaint within 10 s of the click on the row at y $1"
}

# e2e_key KEY: a key typed into the window (which has the keyboard focus),
# then waits for the repaint it causes: a key typed before the one before
# it has been handled could be lost while the focus settles.
e2e_key() {
  local before
  before=$(e2e_repaints)
  window_key "$E2E_WINDOW" "$1" || e2e_fail "could not type $1"
  e2e_wait_until 10 e2e_repainted_since "$before" || e2e_fail "no repaint within 10 s of $1"
}
e2e_repainted_since() { [ "$(e2e_repaints)" -gt "$1" ]; }

# e2e_shot FILE: the window's client area as a PNG, once it has settled:
# what the program's trace reports as painted reaches the display server a
# moment later, later still on a busy machine, so shots are taken until two
# in a row are the same.
e2e_shot() {
  local previous=$E2E_WORK/shot-previous.png i
  window_grab "$E2E_WINDOW" "$1" || e2e_fail "could not take a screenshot of window $E2E_WINDOW"
  for ((i = 0; i < 20; i++)); do
    sleep 0.15
    cp "$1" "$previous"
    window_grab "$E2E_WINDOW" "$1" || e2e_fail "could not take a screenshot of window $E2E_WINDOW"
    [ "$(compare -metric AE "$previous" "$1" null: 2>&1)" = 0 ] && return 0
  done
}

# e2e_ocr PNG X Y W H: the text in a region of a screenshot, read by
# tesseract from a copy scaled 4×, greyed, negated and thresholded (light
# text on a dark ground becomes dark on white). Runs of blanks become one
# space.
e2e_ocr() {
  local png=$1 x=$2 y=$3 w=$4 h=$5 prepared
  prepared=$E2E_WORK/ocr-prepared.png
  convert "$png" -crop "${w}x${h}+${x}+${y}" +repage -resize 400% -colorspace Gray -negate -threshold 60% \
    "$prepared" || e2e_fail "convert could not prepare $png for OCR"
  tesseract "$prepared" - --psm 6 -l fra 2>/dev/null | tr -s ' \t' ' '
}

# e2e_need_ocr: tesseract with its French model (the texts are French).
e2e_need_ocr() {
  e2e_need convert tesseract
  tesseract --list-langs 2>/dev/null | grep -qx fra || e2e_skip "tesseract has no French model (tesseract-ocr-fra)"
}

# e2e_ocr_has TEXT: whether the last reading holds TEXT, blanks aside (OCR
# puts spaces before colons or leaves them out at will), and with "°" read
# as "*" or "º" too: tesseract's French model takes the small ring for
# either.
e2e_ocr_has() {
  local squeezed=${E2E_OCR//[[:space:]]/} wanted=${1//[[:space:]]/} pattern= i c
  for ((i = 0; i < ${#wanted}; i++)); do
    c=${wanted:i:1}
    if [ "$c" = "°" ]; then pattern+='[°*º]'; else pattern+="\\$c"; fi
  done
  [[ $squeezed == *$pattern* ]]
}

# e2e_ocr_until SECONDS TEXT X Y W H: screenshots the window until OCR of
# the region finds TEXT (e2e_ocr_has); E2E_OCR holds the last reading.
E2E_OCR=
e2e_ocr_until() {
  local limit=$1 text=$2 deadline shot
  shift 2
  shot=$E2E_WORK/ocr-shot.png
  deadline=$(($(date +%s) + limit))
  while :; do
    e2e_shot "$shot"
    E2E_OCR=$(e2e_ocr "$shot" "$@")
    e2e_ocr_has "$text" && return 0
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.3
  done
}

# e2e_no_sanitizer_report: the program's stderr holds no sanitizer error.
e2e_no_sanitizer_report() {
  if grep -qE 'ERROR: (Address|Undefined|Leak)Sanitizer|runtime error:' "$E2E_LOG"; then
    e2e_fail "the sanitizer reported an error"
  fi
}

# e2e_close XCLOSE: asks the window to close as the desktop does (XCLOSE on
# X11) and checks that the program ends with exit code 0 and no sanitizer
# report.
e2e_close() {
  close_and_wait "$E2E_PID" 20 window_close "$E2E_WINDOW" "$1" ||
    e2e_fail "no exit within 20 s of the close request (or it could not be sent)"
  E2E_PID=
  [ "$CLOSED_STATUS" -eq 0 ] || e2e_fail "exit code $CLOSED_STATUS, not 0"
  e2e_no_sanitizer_report
}
