#!/usr/bin/env bash
# One window per user session on Windows, under wine: while the program
# runs, a second start (with or without -n) ends with code 0 without a
# window of its own and brings the first window forward; the first runs on
# and closes with code 0.
#   single_instance_test.sh VELORIA-EXE POST-CLOSE-EXE   (under with-xvfb.sh)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/e2e_lib.sh"
. "$here/wine_e2e.sh"
exe=$1
post_close=$2
e2e_need wine xdotool

windows_named_veloria() { xdotool search --onlyvisible --name '^Veloria$' 2>/dev/null | wc -l; }

wine_start "$exe"
for args in "" "-n"; do
  code=0
  timeout 60 wine "$exe" $args >/dev/null 2>"$E2E_WORK/second.log" || code=$?
  [ "$code" -eq 0 ] || e2e_fail "second start '$args': exit code $code, not 0"
  [ "$(windows_named_veloria)" -eq 1 ] || e2e_fail "second start '$args': $(windows_named_veloria) windows named Veloria"
  kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the first program ended"
done
wine_close "$post_close"
echo "PASS: second starts ended with code 0 and left the one window running"
