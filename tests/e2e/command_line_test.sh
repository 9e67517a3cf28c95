#!/usr/bin/env bash
# What the command line answers without any display: --help and --version
# on the output with code 0, a refused argument in one line on the error
# stream with code 2, and a start without a display in one plain French
# line with code 1 (not the box for a program's own fault).
#   command_line_test.sh VELORIA-EXE
set -uo pipefail
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# check NAME EXPECTED-CODE OUT-PATTERN ERR-PATTERN ERR-LINES -- ARGS...
# Patterns are extended regular expressions over the whole stream (its last
# line break aside); ERR-LINES is how many lines the error stream must hold.
check() {
  local name=$1 code=$2 out=$3 err=$4 lines=$5 status=0
  shift 6
  env -u DISPLAY -u WAYLAND_DISPLAY "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
  [ "$status" -eq "$code" ] || fail "$name: exit code $status, not $code"
  [[ $(cat "$work/out") =~ $out ]] || fail "$name: output does not match /$out/: $(cat "$work/out")"
  [[ $(cat "$work/err") =~ $err ]] || fail "$name: error stream does not match /$err/: $(cat "$work/err")"
  [ "$(wc -l <"$work/err")" -eq "$lines" ] || fail "$name: $(wc -l <"$work/err") lines on the error stream, not $lines"
  grep -q Exception "$work/err" && fail "$name: the error stream reads like a crash"
}

check help 0 '^Usage : veloria \[OPTION\]\.\.\..*-n, --night-light.*--help.*--version' '^$' 0 -- "$exe" --help
check version 0 '^veloria 1\.0\.0$' '^$' 0 -- "$exe" --version
check version_wins_over_later_options 0 '^veloria 1\.0\.0$' '^$' 0 -- "$exe" -n --version --bogus
check unknown_long_option 2 '^$' '^veloria : option inconnue « --bogus » ; « veloria --help » donne les options$' 1 -- \
  "$exe" --bogus
check unknown_short_option 2 '^$' '^veloria : option inconnue « -x »' 1 -- "$exe" -x
check flag_with_a_value 2 '^$' "^veloria : l'option « --night-light » ne prend pas d'argument" 1 -- "$exe" --night-light=yes
check a_file_name 2 '^$' '^veloria : argument inattendu « ciel\.png »' 1 -- "$exe" ciel.png
check no_display 1 '^$' "^veloria : impossible d'ouvrir l'affichage : ni DISPLAY ni WAYLAND_DISPLAY n'est défini$" 1 -- \
  "$exe"
check no_display_under_the_night_light 1 '^$' "^veloria : impossible d'ouvrir l'affichage" 1 -- "$exe" -n
check display_that_leads_nowhere 1 '^$' "^veloria : impossible d'ouvrir l'affichage « :97 »$" 1 -- \
  env DISPLAY=:97 "$exe"

[ "$failures" -eq 0 ] || exit 1
echo "command line: every case answered as expected"
