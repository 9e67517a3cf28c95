#!/usr/bin/env bash
# The Windows program's command line under wine, its output redirected as a
# script would have it: --help and --version on the output with code 0, a
# refused option in one line on the error stream with code 2, and no window
# for any of them.
#   command_line_test.sh VELORIA-EXE   (under with-xvfb.sh, wine prefix set)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/e2e_lib.sh"
exe=$1
e2e_need wine xdotool

# answer ARGS...: runs the program; its output, error stream (line breaks
# as on Linux) and exit code land in $E2E_WORK/out, err and code.
answer() {
  local code=0
  timeout 60 wine "$exe" "$@" >"$E2E_WORK/out" 2>"$E2E_WORK/err" </dev/null || code=$?
  echo "$code" >"$E2E_WORK/code"
  sed -i 's/\r$//' "$E2E_WORK/out" "$E2E_WORK/err"
}

answer --version
[ "$(cat "$E2E_WORK/code")" = 0 ] || e2e_fail "--version: exit code $(cat "$E2E_WORK/code")"
[ "$(cat "$E2E_WORK/out")" = "veloria 1.0.0" ] || e2e_fail "--version printed '$(cat "$E2E_WORK/out")'"

answer --help
[ "$(cat "$E2E_WORK/code")" = 0 ] || e2e_fail "--help: exit code $(cat "$E2E_WORK/code")"
head -n1 "$E2E_WORK/out" | grep -qx 'Usage : veloria \[OPTION\]\.\.\.' || e2e_fail "--help printed: $(cat "$E2E_WORK/out")"
grep -q -- '-n, --night-light' "$E2E_WORK/out" || e2e_fail "--help does not name --night-light"

answer --bogus
[ "$(cat "$E2E_WORK/code")" = 2 ] || e2e_fail "--bogus: exit code $(cat "$E2E_WORK/code"), not 2"
[ -s "$E2E_WORK/out" ] && e2e_fail "--bogus printed on the output: $(cat "$E2E_WORK/out")"
grep -v '^$' "$E2E_WORK/err" | grep -v '^[0-9a-f]*:\(err\|fixme\|warn\):' >"$E2E_WORK/lines"
[ "$(cat "$E2E_WORK/lines")" = "veloria : option inconnue « --bogus » ; « veloria --help » donne les options" ] ||
  e2e_fail "--bogus: the error stream holds: $(cat "$E2E_WORK/err")"

[ -z "$(xdotool search --name '^Veloria$' 2>/dev/null)" ] || e2e_fail "a window was opened to answer the command line"
echo "PASS: --version, --help and --bogus answered on the redirected streams with codes 0, 0 and 2"
