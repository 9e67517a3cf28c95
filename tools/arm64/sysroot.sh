#!/usr/bin/env bash
# Prints the path of an arm64 (Debian 12) sysroot for the cross build, and
# makes it first when missing: the packages of sysroot-packages.txt extracted
# by mmdebstrap, with a dpkg database for dpkg-shlibdeps.
# The sysroot is kept under /var/cache/veloria (or $VELORIA_CACHE), named after
# a digest of its package list and of these scripts, so that a change makes a
# new one and a run on the same machine reuses it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${VELORIA_CACHE:-/var/cache/veloria}
# A developer who is not root keeps it in his own cache folder.
if ! mkdir -p "$cache" 2>/dev/null || [ ! -w "$cache" ]; then
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/veloria
fi
mkdir -p "$cache"
key=$(cat "$here/sysroot-packages.txt" "$here/sysroot.sh" "$here/dpkg-database.sh" | sha256sum | cut -c1-12)
sysroot=$cache/sysroot-arm64-$key
if [ ! -f "$sysroot/.complete" ]; then
  # Earlier sysroots of other package lists are of no further use.
  find "$cache" -maxdepth 1 -name 'sysroot-arm64-*' ! -name "sysroot-arm64-$key" -exec rm -rf {} +
  rm -rf "$sysroot"
  packages=$(sed 's/#.*//' "$here/sysroot-packages.txt" | xargs | tr ' ' ',')
  echo "Making the arm64 sysroot $sysroot" >&2
  # The downloaded packages stay for dpkg-database.sh, which reads their
  # control data, and go afterwards.
  mmdebstrap --quiet --variant=extract --architectures=arm64 --include="$packages" \
    --skip=cleanup/apt/cache bookworm "$sysroot" >&2
  bash "$here/dpkg-database.sh" "$sysroot"
  rm -f "$sysroot"/var/cache/apt/archives/*.deb
  touch "$sysroot/.complete"
fi
echo "$sysroot"
