#!/usr/bin/env bash
# A screen reader's view of the real program: on a private session bus with
# its own accessibility bus, a real AT-SPI client (pyatspi) finds the window
# "Veloria" and its four switches in Tab order, toggles the night light (the
# screen turns red), the weather readout (a mocked BME280's temperature is
# read from its label) and the torch of a camera that has none (the error
# dialog's text is read, the dialog is as dark as the window, and its OK
# button pressed). AT-SPI is D-Bus: the same on X11 and Wayland.
#   accessibility_test.sh VELORIA-EXE VELORIA-XCLOSE MOCK-DEVICES   (under with-display.sh)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$1
xclose=$2
mock=$3

A11Y_MOCK_DEVICES=$mock
. "$here/a11y_session.sh"
. "$here/e2e_lib.sh"

a11y_start_bus
e2e_start "$exe"
a11y_read switches tab night weather torch-dialog
# Every window shown, the dialog over the main one, is dark: a mean grey
# level of at most 64 of 255 (a light theme's dialog is about 230).
for id in $(window_ids); do
  window_grab "$id" "$E2E_WORK/window-$id.png" || e2e_fail "no screenshot of window $id"
  level=$(mean_luminance "$E2E_WORK/window-$id.png")
  echo "window $id: $(identify -format '%wx%h' "$E2E_WORK/window-$id.png"), mean grey level $level"
  [ "$level" -le 64 ] || e2e_fail "window $id is bright: mean grey level $level"
done
[ "$(windows_shown)" -eq 2 ] || e2e_fail "$(windows_shown) windows are shown with the dialog, not 2"
a11y_read dialog-ok
e2e_close "$xclose"
echo "PASS: the window read through AT-SPI: switches in Tab order, toggled by actions, readout and error dialog read"
