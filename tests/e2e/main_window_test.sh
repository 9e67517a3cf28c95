#!/usr/bin/env bash
# The program opens one window "Veloria" with a 401 × 568 client area under
# the program's id, and the desktop's close request ends it with exit code
# 0. On X11 it asks the window manager for a dark title bar; on sway it is
# a native Wayland window (xdg_shell, not through Xwayland). GNOME's mutter
# tells a client nothing of windows: there the window is drawn, and closed
# by mutter's own Alt+F4, which reaches only a window it shows and focuses.
#   main_window_test.sh VELORIA-EXE VELORIA-XCLOSE   (under with-display.sh)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/e2e_lib.sh"
exe=$1
xclose=$2

e2e_start "$exe"
case ${VELORIA_DISPLAY:-x11} in
  x11 | sway)
    [ "$(windows_shown)" -eq 1 ] || e2e_fail "$(windows_shown) windows are shown, not 1"
    size=$(window_size "$E2E_WINDOW")
    [ "$size" = 401x568 ] || e2e_fail "the client area is $size, not 401 × 568"
    ;;
esac
case ${VELORIA_DISPLAY:-x11} in
  x11)
    # The window manager draws the title bar: it is asked for the dark variant.
    variant=$(xprop -id "$E2E_WINDOW" _GTK_THEME_VARIANT) || e2e_fail "xprop could not read _GTK_THEME_VARIANT"
    [[ $variant == *'"dark"'* ]] || e2e_fail "the window asks for no dark title bar: $variant"
    class=$(xprop -id "$E2E_WINDOW" WM_CLASS) || e2e_fail "xprop could not read WM_CLASS"
    [[ $class == *'"org.veloria.Veloria"'* ]] || e2e_fail "WM_CLASS is $class, without org.veloria.Veloria"
    echo "X11: WM_CLASS $class, $variant"
    ;;
  sway)
    read -r _ app_id shell _ <<<"$(sway_window "$E2E_WINDOW")"
    [ "$app_id $shell" = "org.veloria.Veloria xdg_shell" ] ||
      e2e_fail "app_id $app_id through $shell, not org.veloria.Veloria through xdg_shell"
    echo "sway: app_id $app_id, $shell"
    ;;
esac
e2e_close "$xclose"
echo "PASS: the window opened and closed on ${VELORIA_DISPLAY:-x11}, exit code 0"
