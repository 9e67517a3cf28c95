# What the end-to-end scripts of tests/, bench/ and tools/ share (sourced;
# defines functions and nothing else): private display servers, the
# program's window on whichever of them it runs (VELORIA_DISPLAY: x11,
# sway, weston or mutter), checks of screenshots, and closing a program and
# waiting for its end. Every wait polls with a time limit.

VELORIA_E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# wait_until SECONDS CMD...: polls CMD every 0.1 s until it succeeds.
wait_until() {
  local limit=$1 deadline
  shift
  deadline=$(($(date +%s%N) + limit * 1000000000))
  until "$@"; do
    [ "$(date +%s%N)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# ended_within SECONDS PID: waits for PID to end; kills it (-9) and fails
# when it does not. CLOSED_STATUS is its exit code when it is our child.
CLOSED_STATUS=
ended_within() {
  CLOSED_STATUS=
  if ! timeout "$1" tail --pid="$2" -f /dev/null; then
    kill -9 "$2" 2>/dev/null
    wait "$2" 2>/dev/null || true
    return 1
  fi
  wait "$2" 2>/dev/null && CLOSED_STATUS=0 || CLOSED_STATUS=$?
}

# stop_program PID: ends a program of ours that is still running (TERM,
# then KILL after 10 s) and waits for it.
stop_program() {
  [ -n "$1" ] && kill -0 "$1" 2>/dev/null || return 0
  kill "$1" 2>/dev/null
  ended_within 10 "$1" || true
}

# close_and_wait PID SECONDS CLOSE-CMD...: asks the program to close with
# CLOSE-CMD (a close request, as the user's desktop sends it), then waits
# for its end (ended_within). Fails when the request cannot be sent or the
# program outlives the limit.
close_and_wait() {
  local pid=$1 limit=$2
  shift 2
  "$@" >/dev/null 2>&1 || return 1
  ended_within "$limit" "$pid"
}

# --- Display servers -------------------------------------------------------

# display_start KIND WORKDIR [SCALE]: a private display server for the rest
# of the script: Xvfb (x11) or a headless compositor (sway, weston, mutter)
# with one output of 1024 × 768 logical pixels at SCALE (1 by default).
# Exports what clients need (DISPLAY or WAYLAND_DISPLAY with XDG_RUNTIME_DIR,
# VELORIA_DISPLAY, VELORIA_DISPLAY_SCALE) and sets DISPLAY_PID; display_stop
# ends it. Prints the server's log and fails when it does not come up
# within 10 s.
DISPLAY_PID=
DISPLAY_BUS_PID=
DISPLAY_KEYBOARD_PID=
DISPLAY_RUNTIME=
display_start() {
  local kind=$1 work=$2
  export VELORIA_DISPLAY_SCALE=${3:-1}
  case $kind in
    x11) display_start_xvfb "$work" ;;
    sway | weston | mutter) display_start_wayland "$@" ;;
    *) echo "display_start: no display kind '$kind'" >&2; return 2 ;;
  esac
}

display_stop() {
  local pid
  for pid in $DISPLAY_KEYBOARD_PID $DISPLAY_PID $DISPLAY_BUS_PID; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [ -z "$DISPLAY_RUNTIME" ] || rm -rf "$DISPLAY_RUNTIME"
  DISPLAY_PID= DISPLAY_BUS_PID= DISPLAY_KEYBOARD_PID= DISPLAY_RUNTIME=
}

# The server takes the first free display number (-displayfd).
display_start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$1/display" 2>"$1/xvfb.log" &
  DISPLAY_PID=$!
  if ! wait_until 10 test -s "$1/display"; then
    echo "Xvfb gave no display number within 10 s:" >&2
    cat "$1/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$1/display")" VELORIA_DISPLAY=x11
  unset WAYLAND_DISPLAY
}

# sway refuses to run as root, and weston warns: as root, both run as the
# unprivileged user nobody, in a runtime folder of its own that root's
# clients can still reach.
display_as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups env -u LD_PRELOAD HOME="$XDG_RUNTIME_DIR" "$@"
  else
    env -u LD_PRELOAD "$@"
  fi
}

display_start_wayland() {
  local kind=$1 work=$2 scale=${3:-1} runtime
  # Its own folder, not one inside WORKDIR, which the user may not enter.
  runtime=$(mktemp -d)
  DISPLAY_RUNTIME=$runtime
  export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-veloria VELORIA_DISPLAY=$kind
  unset DISPLAY
  case $kind in
    sway)
      printf '%s\n' 'xwayland disable' "output HEADLESS-1 resolution $((1024 * scale))x$((768 * scale)) scale $scale" \
        'default_border none' 'default_floating_border none' 'for_window [app_id=".*"] floating enable' \
        >"$runtime/sway.config"
      [ "$(id -u)" -ne 0 ] || chown -R nobody:nogroup "$runtime"
      WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        display_as_user WAYLAND_DISPLAY= sway -c "$runtime/sway.config" >"$work/sway.log" 2>&1 &
      ;;
    weston)
      printf '%s\n' '[core]' 'idle-time=0' '[shell]' 'background-color=0xff00ff00' 'panel-position=none' \
        'locking=false' >"$runtime/weston.ini"
      [ "$(id -u)" -ne 0 ] || chown -R nobody:nogroup "$runtime"
      # --debug lets weston-screenshooter take screenshots.
      display_as_user weston --config="$runtime/weston.ini" --backend=headless-backend.so --use-pixman \
        --width=$((1024 * scale)) --height=$((768 * scale)) --scale="$scale" --debug \
        --socket="$WAYLAND_DISPLAY" >"$work/weston.log" 2>&1 &
      ;;
    mutter)
      # GNOME's compositor wants a session bus, which also carries the
      # remote-desktop keys that close its windows (wayland/mutter_keys.py).
      dbus-daemon --session --nofork --address="unix:path=$runtime/bus" >/dev/null 2>&1 &
      DISPLAY_BUS_PID=$!
      export DBUS_SESSION_BUS_ADDRESS=unix:path=$runtime/bus
      wait_until 10 test -S "$runtime/bus" || { echo "no session bus for mutter" >&2; return 1; }
      env -u LD_PRELOAD mutter --headless --wayland --no-x11 --virtual-monitor 1024x768 \
        --wayland-display="$WAYLAND_DISPLAY" >"$work/mutter.log" 2>&1 &
      ;;
  esac
  DISPLAY_PID=$!
  if ! wait_until 10 display_wayland_ready "$kind"; then
    echo "$kind did not come up within 10 s:" >&2
    cat "$work/$kind.log" >&2
    return 1
  fi
  if [ "$kind" = sway ]; then
    # A headless seat has no keyboard: clients lose the keyboard focus
    # whenever the virtual keyboard of a typing tool goes away. A keyboard
    # that stays (a wtype that only waits) keeps it as a desktop's does.
    wtype -s 2000000000 &
    DISPLAY_KEYBOARD_PID=$!
  fi
}

display_wayland_ready() {
  kill -0 "$DISPLAY_PID" 2>/dev/null || return 1
  case $1 in
    sway)
      # sway names its socket itself.
      local socket display
      socket=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" | head -n1)
      display=$(compgen -G "$XDG_RUNTIME_DIR/wayland-[0-9]" | head -n1)
      [ -n "$socket" ] && [ -S "$display" ] || return 1
      export SWAYSOCK=$socket WAYLAND_DISPLAY=${display##*/}
      swaymsg -t get_outputs >/dev/null 2>&1
      ;;
    weston) [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] ;;
    mutter)
      [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] &&
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
          org.freedesktop.DBus.NameHasOwner string:org.gnome.Mutter.RemoteDesktop 2>/dev/null | grep -q 'boolean true'
      ;;
  esac
}

# --- The program's window, on the display in VELORIA_DISPLAY ----------------
# A window is an X window id on x11 and a container id on sway. Sizes and
# positions are logical pixels of the window's client area.

# sway_window ID|TITLE: a window of sway's tree (by container id, or by
# title for a string that is not a number) as one line: id app_id shell x y
# width height.
sway_window() {
  swaymsg -t get_tree 2>/dev/null | /usr/bin/python3 -c '
import json, sys
want = sys.argv[1]
def walk(n):
    yield n
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        yield from walk(c)
for n in walk(json.load(sys.stdin)):
    if n.get("pid") and (str(n["id"]) == want if want.isdigit() else n.get("name") == want):
        r = n["rect"]
        print(n["id"], n.get("app_id"), n.get("shell"), r["x"], r["y"], r["width"], r["height"])
        break
' "$1"
}

# window_find TITLE: prints the id of the shown window with that title.
# weston and mutter tell clients nothing of other windows: there the id is
# "toplevel", the program's one window, which the caller knows shown from
# the program's own trace.
window_find() {
  case ${VELORIA_DISPLAY:-x11} in
    sway) sway_window "$1" | awk '{print $1}' | grep . ;;
    weston | mutter) echo toplevel ;;
    *) xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 | grep . ;;
  esac
}

# window_size ID: prints WIDTHxHEIGHT.
window_size() {
  case ${VELORIA_DISPLAY:-x11} in
    sway) sway_window "$1" | awk '{print $6 "x" $7}' ;;
    weston | mutter) return 1 ;;
    *) xwininfo -id "$1" | awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w "x" h}' ;;
  esac
}

# window_ids: the ids of the shown top-level windows, one a line.
window_ids() {
  case ${VELORIA_DISPLAY:-x11} in
    sway) swaymsg -t get_tree | /usr/bin/python3 -c '
import json, sys
def walk(n):
    if n.get("pid"):
        print(n["id"])
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))' ;;
    weston | mutter) return 1 ;;
    *)
      local id
      for id in $(xwininfo -root -children | awk '/^ +0x[0-9a-f]+ / {print $1}'); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id"
      done
      ;;
  esac
}

# windows_shown: how many top-level windows are shown.
windows_shown() { window_ids | grep -c .; }

# window_focus ID: gives the window the keyboard focus (a new window on
# weston or mutter has it already).
window_focus() {
  case ${VELORIA_DISPLAY:-x11} in
    sway) swaymsg "[con_id=$1] focus" >/dev/null ;;
    weston | mutter) ;;
    *) xdotool windowfocus --sync "$1" ;;
  esac
}

# window_grab ID PNG: the window's client area at the display's resolution
# (twice the logical size at scale 2).
window_grab() {
  case ${VELORIA_DISPLAY:-x11} in
    sway)
      local x y w h
      read -r _ _ _ x y w h < <(sway_window "$1")
      [ -n "$h" ] && grim -g "$x,$y ${w}x$h" "$2"
      ;;
    weston | mutter) return 1 ;;
    *) import -window "$1" "$2" 2>/dev/null ;;
  esac
}

# screen_grab PNG: the whole screen (weston: only with --debug, as
# display_start runs it).
screen_grab() {
  case ${VELORIA_DISPLAY:-x11} in
    sway) grim "$1" ;;
    weston)
      local dir
      dir=$(mktemp -d)
      (cd "$dir" && weston-screenshooter >/dev/null 2>&1) && mv "$dir"/wayland-screenshot-*.png "$1"
      local status=$?
      rm -rf "$dir"
      return $status
      ;;
    *) import -window root "$1" 2>/dev/null ;;
  esac
}

# window_pointer ID ACTION X Y...: moves the pointer to (X, Y) in the window
# ("move") or clicks there with the left button ("click"), in one go. A
# headless wlroots seat has no pointer: on sway a virtual one
# (VELORIA_WL_POINTER, tests/e2e/wayland/wl_pointer.c) does it.
window_pointer() {
  local id=$1 args=() x y w h layout
  shift
  case ${VELORIA_DISPLAY:-x11} in
    sway)
      read -r _ _ _ x y w h < <(sway_window "$id")
      [ -n "$h" ] || return 1
      layout=$(swaymsg -t get_outputs | /usr/bin/python3 -c '
import json, sys
r = json.load(sys.stdin)[0]["rect"]
print(r["width"], r["height"])')
      while [ $# -ge 3 ]; do args+=("$1" $((x + $2)) $((y + $3))); shift 3; done
      "$VELORIA_WL_POINTER" $layout "${args[@]}"
      ;;
    weston | mutter) return 1 ;;
    *)
      while [ $# -ge 3 ]; do
        args+=(mousemove --window "$id" "$2" "$3")
        [ "$1" = click ] && args+=(click 1)
        shift 3
      done
      xdotool "${args[@]}"
      ;;
  esac
}

# window_key ID KEY: one key (an X keysym name: Tab, space...) to the window,
# which has the keyboard focus. wtype's first key is lost unless it waits
# once the virtual keyboard is made.
window_key() {
  case ${VELORIA_DISPLAY:-x11} in
    sway) wtype -s 300 -k "$2" ;;
    weston | mutter) return 1 ;;
    *) xdotool key --window "$1" "$2" ;;
  esac
}

# window_close ID [XCLOSE]: the close request the desktop sends when the user
# closes the window (on x11 through the helper XCLOSE, a window manager's
# WM_DELETE_WINDOW).
window_close() {
  case ${VELORIA_DISPLAY:-x11} in
    sway) swaymsg "[con_id=$1] kill" ;;
    mutter) /usr/bin/python3 "$VELORIA_E2E_DIR/wayland/mutter_keys.py" Alt_L+F4 ;;
    *) "$2" "$1" ;;
  esac
}

# --- Screenshots -----------------------------------------------------------

# pixels PNG: one line "x y r g b" per pixel, rows top to bottom.
pixels() {
  local width
  width=$(identify -format %w "$1") || return 1
  convert "$1" -depth 8 rgb:- | od -An -v -tu1 -w3 |
    awk -v w="$width" '{ print (NR - 1) % w, int((NR - 1) / w), $1, $2, $3 }'
}

# pictures_match NAME SHOT DRAWN FUZZ LIMIT: at most LIMIT pixels of SHOT
# differ from DRAWN by more than FUZZ (a percentage); the difference is left
# in NAME-diff.png beside SHOT.
pictures_match() {
  local name=$1 shot=$2 drawn=$3 fuzz=$4 limit=$5 differing
  differing=$(compare -metric AE -fuzz "$fuzz" "$shot" "$drawn" "$(dirname "$shot")/$name-diff.png" 2>&1)
  if ! [[ $differing =~ ^[0-9]+$ ]]; then
    echo "$name: compare could not compare the pictures: $differing"
    return 1
  fi
  echo "$name: $differing pixels differ by more than $fuzz (at most $limit allowed)"
  [ "$differing" -le "$limit" ]
}

# night_light_tinted BEFORE NIGHT: the night light tints every pixel below
# the 49-pixel header to round(0.48 × (254, 27, 27) + 0.52 × the pixel
# before), give or take 2, but for the overlay's outline and the night
# light's switch (clicked, so changed), and leaves every header pixel as it
# was. Pictures of the 401 × 568 window.
night_light_tinted() {
  paste -d ' ' <(pixels "$1") <(pixels "$2") | awk '
    function round(v) { return int(v + 0.5) }
    function off(a, b) { return a > b ? a - b : b - a }
    {
      x = $1; y = $2
      if (y < 49) {
        header++
        if ($3 != $8 || $4 != $9 || $5 != $10) { headerChanged++; if (!firstHeader) firstHeader = $1 "," $2 }
        next
      }
      if (x == 0 || x == 400 || y == 49 || y == 567) next
      if (x >= 316 && x <= 390 && y >= 124 && y <= 160) next
      tinted++
      r = round(0.48 * 254 + 0.52 * $3); g = round(0.48 * 27 + 0.52 * $4); b = round(0.48 * 27 + 0.52 * $5)
      d = off(r, $8); if (off(g, $9) > d) d = off(g, $9); if (off(b, $10) > d) d = off(b, $10)
      if (d > worst) worst = d
      if (d > 2) { wrong++; if (!firstWrong) firstWrong = $1 "," $2 " was (" $3 "," $4 "," $5 ") became (" $8 "," $9 "," $10 ") expected (" r "," g "," b ")" }
    }
    END {
      printf "night light: header %d pixels, %d changed%s; below it %d pixels, %d off by more than 2, worst off by %d%s\n",
        header, headerChanged, firstHeader ? " (first at " firstHeader ")" : "", tinted, wrong, worst, firstWrong ? " (first at " firstWrong ")" : ""
      exit (header == 401 * 49 && headerChanged == 0 && tinted > 180000 && wrong == 0) ? 0 : 1
    }'
}

# mean_luminance PNG [GEOMETRY]: the mean grey level (0 to 255) of the
# picture, or of the part that GEOMETRY (WxH+X+Y) names.
mean_luminance() {
  convert "$1" ${2:+-crop "$2" +repage} -colorspace Gray -format '%[fx:round(255 * mean)]' info:
}

# changed_only_in BEFORE AFTER X0 Y0 X1 Y1 [IX0 IY0 IX1 IY1]: pixels changed
# from BEFORE to AFTER inside the rectangle [X0, X1) × [Y0, Y1) (more than
# 50 of them), and none elsewhere but inside the optional second rectangle,
# which is ignored (a focus ring that came or went).
changed_only_in() {
  paste -d ' ' <(pixels "$1") <(pixels "$2") |
    awk -v x0="$3" -v y0="$4" -v x1="$5" -v y1="$6" -v ix0="${7:--1}" -v iy0="${8:--1}" -v ix1="${9:--1}" -v iy1="${10:--1}" '
    $3 != $8 || $4 != $9 || $5 != $10 {
      if ($1 >= x0 && $1 < x1 && $2 >= y0 && $2 < y1) inside++
      else if (!($1 >= ix0 && $1 < ix1 && $2 >= iy0 && $2 < iy1)) { outside++; if (!first) first = $1 "," $2 }
    }
    END {
      printf "%d pixels changed inside [%d,%d)×[%d,%d), %d elsewhere%s\n", inside, x0, x1, y0, y1, outside, first ? " (first at " first ")" : ""
      exit (inside > 50 && outside == 0) ? 0 : 1
    }'
}
