#!/usr/bin/env bash
# tools/monkey.sh for the Windows program: N random inputs to veloria.exe
# under wine on a private X server, with the same checks (crash, hang,
# descriptor growth, memory growth after warm-up; tools/monkey-run.sh).
#   bash tools/monkey-windows.sh N [SEED]
# Uses build-windows (built with tools/build-windows.sh when missing). The
# memory measured is the wine process's own, wine's share included. Under
# wine it swings by about 20 MB from one state to the next (340 to 359 MB
# over the tenths of a run; a bare Win32 + Direct2D window stays flat under
# the same inputs, bench/wine-growth.sh), most likely what the window keeps
# for the size last drawn. So the allowance is 25 MB, not 10; a leak climbs
# past it instead of swinging.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
count=${1:?usage: tools/monkey-windows.sh N [SEED]}
seed=${2:-$(date +%s)}
build=$root/build-windows
exe=$build/app/veloria.exe
close=$build/tests/windows/veloria-post-close.exe
[ -f "$exe" ] && [ -f "$close" ] || bash tools/build-windows.sh >/dev/null
for tool in Xvfb xdotool wine; do command -v $tool >/dev/null || { echo "monkey-windows.sh: $tool is missing" >&2; exit 2; }; done
. tools/wine-env.sh "$build"
trap wine_stop EXIT
work=$(mktemp -d)
trap 'wine_stop; rm -rf "$work"' EXIT
# The program's process is wine's: the scripts exec it.
printf '#!/bin/sh\nexec wine "%s"\n' "$exe" >"$work/veloria"
# The close request goes by title, as the window's close button would.
printf '#!/bin/sh\nexec wine "%s" Veloria\n' "$close" >"$work/close"
chmod +x "$work/veloria" "$work/close"
tests/e2e/with-xvfb.sh bash -c '
  . tools/wine-env.sh "$1"
  wine_boot
  MONKEY_RSS_MB=25 bash tools/monkey-run.sh "$2" "$3" "$4" "$5"
' bash "$build" "$work/veloria" "$work/close" "$count" "$seed"
