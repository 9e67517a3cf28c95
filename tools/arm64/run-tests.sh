#!/usr/bin/env bash
# Runs the arm64 unit and render test programs of BUILD under qemu-user, one
# process per test program (each runs all its cases), against SYSROOT's
# libraries. Needs a display for the GTK tests (run under with-xvfb.sh).
#   run-tests.sh SYSROOT BUILD
# The end-to-end scripts stay with the native stage, and so do the umockdev
# tests: the sysroot has no umockdev.
set -uo pipefail
sysroot=$1
build=$(cd "$2" && pwd)
programs=()
while IFS= read -r p; do programs+=("$p"); done < <(find "$build/tests" -type f -perm -u+x -name '*_tests' | sort)
[ ${#programs[@]} -gt 0 ] || { echo "run-tests.sh: no test programs in $build/tests" >&2; exit 1; }

# The test programs find the sources' data next to them, as under ctest.
failed=()
for program in "${programs[@]}"; do
  name=$(basename "$program")
  start=$(date +%s)
  if (cd "$(dirname "$program")" && qemu-aarch64-static -L "$sysroot" "$program" --gtest_brief=1 >"$program.log" 2>&1); then
    echo "PASS $name: $(sed -n 's/^\[  PASSED  \] //p' "$program.log") in $(( $(date +%s) - start )) s"
  else
    echo "FAIL $name:"
    tail -n 40 "$program.log"
    failed+=("$name")
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "arm64 test programs failed: ${failed[*]}" >&2; exit 1; }
