#!/usr/bin/env bash
# Usage: dpkg-database.sh ROOT. Writes a dpkg database into the sysroot ROOT
# that mmdebstrap extracted, from the packages still in its apt cache.
# An extract-variant sysroot has none, and dpkg-shlibdeps asks dpkg-query
# which package owns each library it finds. The file lists name the files by
# their path on this machine (ROOT/usr/lib/...), which is where dpkg-shlibdeps
# finds them, so `dpkg-query --admindir=ROOT/var/lib/dpkg --search` answers.
set -euo pipefail
root=$(cd "$1" && pwd)
db=$root/var/lib/dpkg
mkdir -p "$db/info" "$db/updates"
: >"$db/status"
echo 1 >"$db/info/format"
printf 'amd64\narm64\n' >"$db/arch"
ctl=$(mktemp -d)
trap 'rm -rf "$ctl"' EXIT
for deb in "$root"/var/cache/apt/archives/*.deb; do
  rm -rf "${ctl:?}"/*
  dpkg-deb --control "$deb" "$ctl"
  pkg=$(dpkg-deb --field "$deb" Package)
  arch=$(dpkg-deb --field "$deb" Architecture)
  name=$pkg
  # dpkg's layout: only Multi-Arch: same packages carry the architecture.
  [ "$(dpkg-deb --field "$deb" Multi-Arch)" != same ] || name=$pkg:$arch
  for part in shlibs symbols; do
    [ ! -f "$ctl/$part" ] || cp "$ctl/$part" "$db/info/$name.$part"
  done
  dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' -e '/^\/*$/d' \
    | sed "s|^|$root|" >"$db/info/$name.list"
  { sed -e '/^Status:/d' -e '/^Package:/a Status: install ok installed' "$ctl/control"; echo; } >>"$db/status"
done
