#!/usr/bin/env bash
# The bridge to assistive technology mirrors whatever tree a window has: a
# window built in code (accessible_form.cpp) adds a switch row at run time
# when its first switch is toggled, and a real AT-SPI client sees the new
# switch, named by its row, and toggles it.
#   accessibility_growth_test.sh FORM-EXE VELORIA-XCLOSE   (under with-xvfb.sh)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$1
xclose=$2
. "$here/a11y_session.sh"
. "$here/e2e_lib.sh"

a11y_start_bus
e2e_start "$exe"
a11y_read grows
e2e_close "$xclose"
echo "PASS: a switch added at run time is published, named and toggled"
