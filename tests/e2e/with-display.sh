#!/usr/bin/env bash
# Runs a command against a private display server and stops the server
# afterwards:
#   with-display.sh KIND[:SCALE] CMD [ARGS...]
# KIND is x11 (Xvfb, the first free display number) or a headless Wayland
# compositor: sway (wlroots, the family of the Raspberry Pi's desktop),
# weston or mutter (GNOME's), with one 1024 × 768 output at SCALE. The
# command gets no session bus (under mutter, only mutter's own). Exits with
# the command's code, or 77 (a skip for CTest) when the server is missing.
set -uo pipefail
. "$(dirname "$0")/common.sh"
kind=${1%%:*}
scale=1
[[ $1 == *:* ]] && scale=${1#*:}
shift
server=$kind
[ "$kind" = x11 ] && server=Xvfb
for tool in "$server" $([ "$kind" = sway ] && echo swaymsg grim wtype) $([ "$kind" = weston ] && echo weston-screenshooter); do
  command -v "$tool" >/dev/null || { echo "with-display.sh: $tool is not installed; skipping" >&2; exit 77; }
done

workdir=$(mktemp -d)
cleanup() {
  display_stop
  rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# No session bus: neither the desktop's (its screen reader would meet the
# program under test) nor one that GLib would start through X11 with
# dbus-launch, and GTK an accessibility bus with it. A test that wants one
# makes its own (dbus-run-session).
export DBUS_SESSION_BUS_ADDRESS="unix:path=$workdir/no-session-bus"
unset AT_SPI_BUS_ADDRESS
display_start "$kind" "$workdir" "$scale" || exit 1
"$@"
exit $?
