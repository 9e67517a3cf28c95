#!/usr/bin/env bash
# Windows stage: cross-builds the program and its tests with mingw-w64 and
# runs the tests under wine on a private X server (Direct2D needs a display).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-windows
# The program, its installer and the tests (VELORIA_TESTS is on by default).
bash tools/build-windows.sh
. tools/wine-env.sh "$build"
trap wine_stop EXIT
# The native stage's headless drawing, for a looser comparison of the
# Windows screenshot with the Linux cairo drawing.
linux_render=$PWD/build-test/tests/e2e/veloria-e2e-render
[ -x "$linux_render" ] && export VELORIA_LINUX_RENDER=$linux_render
# One X server for the whole run; wine's processes stay up between tests.
tests/e2e/with-xvfb.sh bash -c '
  . tools/wine-env.sh "$1"
  wine_boot
  ctest --test-dir "$1" --output-on-failure --timeout 300
' bash "$build"
# Random inputs against the Windows program under wine (a fixed seed, so
# that a failure can be replayed: bash tools/monkey-windows.sh 1000 1).
bash tools/monkey-windows.sh 1000 "${MONKEY_SEED:-1}"
