#!/usr/bin/env bash
# Builds the packages of the current commit twice, in two fresh clones at
# different paths, and compares them byte for byte. Not part of the test
# command (it builds everything twice); run it by hand before a release.
#   check-reproducible.sh [amd64] [arm64]   (default: both)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
arches=("$@")
[ ${#arches[@]} -gt 0 ] || arches=(amd64 arm64)
commit=$(git rev-parse HEAD)
[ -z "$(git status --porcelain --untracked-files=no)" ] || echo "note: uncommitted changes are not part of the builds" >&2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for copy in first second-build; do
  git clone -q --no-local "$root" "$work/$copy"
  git -C "$work/$copy" checkout -q "$commit"
  (cd "$work/$copy" && bash tools/package.sh "${arches[@]}" >"$work/$copy.log" 2>&1) \
    || { echo "the $copy build failed:" >&2; tail -n 30 "$work/$copy.log" >&2; exit 1; }
done

status=0
for arch in "${arches[@]}"; do
  a=$(ls "$work"/first/dist/veloria_*_"$arch".deb)
  b=$(ls "$work"/second-build/dist/veloria_*_"$arch".deb)
  if cmp -s "$a" "$b"; then
    echo "identical: $(basename "$a") ($(sha256sum <"$a" | cut -c1-16)...)"
  else
    echo "DIFFERENT: $(basename "$a")"
    cmp -s <(dpkg-deb --ctrl-tarfile "$a") <(dpkg-deb --ctrl-tarfile "$b") || echo "  the control archives differ"
    cmp -s <(dpkg-deb --fsys-tarfile "$a") <(dpkg-deb --fsys-tarfile "$b") || echo "  the file archives differ"
    diff <(dpkg-deb -c "$a") <(dpkg-deb -c "$b") | head -n 20 || true
    status=1
  fi
done
exit $status
