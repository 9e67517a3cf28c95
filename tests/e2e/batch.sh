#!/usr/bin/env bash
# Runs end-to-end scripts of this folder one after the other on the display
# that with-display.sh started, so that a compositor starts once for them
# all:
#   batch.sh SCRIPT [ARGS...] [-- SCRIPT [ARGS...]]...
# Each runs to its end whatever the others did; exits 1 if one failed, 77
# (a skip for CTest) if every one was skipped, 0 otherwise.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
failed=() passed=0 skipped=0
while [ $# -gt 0 ]; do
  command=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do command+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  [ ${#command[@]} -gt 0 ] || continue
  echo "=== ${command[0]} on $VELORIA_DISPLAY (scale ${VELORIA_DISPLAY_SCALE:-1})"
  bash "$here/${command[0]}" "${command[@]:1}"
  case $? in
    0) passed=$((passed + 1)) ;;
    77) skipped=$((skipped + 1)) ;;
    *) failed+=("${command[0]}") ;;
  esac
done
echo "=== $passed passed, ${#failed[@]} failed${failed[*]:+ (${failed[*]})}, $skipped skipped"
[ ${#failed[@]} -eq 0 ] || exit 1
[ "$passed" -gt 0 ] || exit 77
