#!/usr/bin/env bash
# The layering check fails on each kind of crossing and passes a clean tree:
# each case lays out a small source tree, one file of which holds the line
# given (a CMakeLists.txt's '#' line is a comment), and runs the check on it.
#   check_layers_test.sh CHECK-LAYERS.SH
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# case EXPECTED FILE LINE: EXPECTED is pass or fail.
failures=0
case_() {
  local expected=$1 file=$2 line=$3 tree result
  tree=$work/$RANDOM$RANDOM
  mkdir -p "$tree"/{rtl,fmx,sensors,media,ui,app,backends/cairo,backends/headless,backends/linux/gtk}
  echo '#include <string>' >"$tree/rtl/base.h"
  echo 'add_library(veloria_rtl STATIC base.cpp)' >"$tree/rtl/CMakeLists.txt"
  echo 'add_library(veloria_headless STATIC window.cpp)' >"$tree/backends/headless/CMakeLists.txt"
  mkdir -p "$(dirname "$tree/$file")"
  printf '#pragma once\n%s\n' "$line" >>"$tree/$file"
  if bash "$check" "$tree" >"$work/out" 2>&1; then result=pass; else result=fail; fi
  if [ "$result" != "$expected" ]; then
    echo "FAIL: $file with '$line': expected $expected, got $result" >&2
    cat "$work/out" >&2
    failures=$((failures + 1))
  fi
}

case_ pass fmx/controls.h '#include "rtl/base.h"'
case_ pass ui/window.cpp '#include "fmx/controls.h"'
case_ pass ui/window.cpp '#include "sensors/sensor.h"'
case_ pass backends/linux/gtk/window.cpp '#include <gtk/gtk.h>'
case_ pass backends/linux/gtk/window.cpp '#include "backends/cairo/canvas.h"'
case_ pass backends/headless/window.cpp '#include "fmx/platform.h"'
case_ fail rtl/reader.cpp '#include "fmx/controls.h"'
case_ fail fmx/controls.cpp '#include "sensors/sensor.h"'
case_ fail media/camera.cpp '#include "ui/principale.h"'
case_ fail fmx/forms.cpp '#include <windows.h>'
case_ fail ui/principale.cpp '#include <gtk/gtk.h>'
case_ fail sensors/sensor.cpp '  #  include <unistd.h>'
case_ fail backends/headless/window.cpp '#include "backends/linux/gtk/window.h"'
case_ fail backends/cairo/canvas.cpp '#include "backends/headless/loop.h"'
case_ fail backends/linux/gtk/window.cpp '#include "ui/principale.h"'
case_ fail app/main.cpp '#include "principale.h"'
case_ pass rtl/CMakeLists.txt 'target_sources(veloria_rtl PRIVATE user_locale.cpp)'
case_ pass backends/headless/CMakeLists.txt 'target_sources(veloria_headless PRIVATE loop.cpp)'
case_ fail backends/linux/gtk/CMakeLists.txt 'target_sources(veloria_rtl PRIVATE locale.cpp)'
case_ fail backends/headless/CMakeLists.txt '  target_sources( veloria_rtl PRIVATE locale.cpp)'

[ "$failures" -eq 0 ] || exit 1
echo "PASS: the layering check catches every kind of crossing, in the sources and in the build"
