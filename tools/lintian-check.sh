#!/usr/bin/env bash
# Runs lintian on Debian packages and fails on any error (E:) it reports;
# warnings and notes are printed and let through.
#   lintian-check.sh PACKAGE.deb...
set -uo pipefail
status=0
for deb in "$@"; do
  out=$(lintian --display-info "$deb" 2>&1)
  code=$?
  [ -z "$out" ] || echo "$out"
  if grep -q '^E: ' <<<"$out"; then
    echo "FAIL: lintian reports errors on $deb" >&2
    status=1
  elif [ $code -ne 0 ] && [ $code -ne 2 ]; then
    echo "FAIL: lintian could not check $deb (exit $code)" >&2
    status=1
  fi
done
exit $status
