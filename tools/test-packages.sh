#!/usr/bin/env bash
# Package stage: builds the amd64 Debian package, checks its desktop entry,
# AppStream data and lintian's verdict, installs it with apt-get as a user
# would, starts the installed program under Xvfb, closes it, and purges the
# package, which must leave none of its files behind.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash tools/install-deps.sh base packages
bash tools/package.sh amd64
deb=$(ls dist/veloria_*_amd64.deb)
export DEBIAN_FRONTEND=noninteractive
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
apt_opts=(-o DPkg::Lock::Timeout=900)

work=$(mktemp -d)
installed=0
cleanup() {
  [ $installed -eq 0 ] || "${sudo_cmd[@]}" apt-get "${apt_opts[@]}" purge -y -qq veloria >/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "--- lintian $deb"
bash tools/lintian-check.sh "$deb"

echo "--- apt-get install ./$deb"
# A package of an earlier run (or a developer's) would make this an upgrade.
if dpkg-query -W -f='${Status}' veloria 2>/dev/null | grep -q "install ok installed"; then
  "${sudo_cmd[@]}" apt-get "${apt_opts[@]}" purge -y -qq veloria >/dev/null
fi
installed=1
"${sudo_cmd[@]}" apt-get "${apt_opts[@]}" install -y -qq "./$deb" >/dev/null
exe=$(command -v veloria) || { echo "FAIL: veloria is not on the PATH after the install" >&2; exit 1; }
echo "veloria on the PATH: $exe"

echo "--- desktop-file-validate, appstreamcli validate"
desktop-file-validate /usr/share/applications/org.veloria.Veloria.desktop
appstreamcli validate --no-net --pedantic /usr/share/metainfo/org.veloria.Veloria.metainfo.xml

echo "--- the installed program's window"
cc -O2 -o "$work/xclose" tools/x11-close-window.c -lX11
tests/e2e/with-xvfb.sh bash tools/check-window.sh "$work/xclose" veloria

echo "--- apt-get purge veloria"
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' -e '/^$/d' >"$work/files"
"${sudo_cmd[@]}" apt-get "${apt_opts[@]}" purge -y -qq veloria >/dev/null
installed=0
left=()
while read -r path; do
  # Shared folders (/usr/share/icons/hicolor/...) stay; files and our own
  # folders must go.
  if [ -e "$path" ] && { [ ! -d "$path" ] || [[ $path == */veloria ]]; }; then left+=("$path"); fi
done <"$work/files"
status=$(dpkg-query -W -f='${Status}' veloria 2>/dev/null || true)
[[ -z $status || $status == *not-installed ]] || left+=("dpkg's record of veloria: $status")
if [ ${#left[@]} -gt 0 ]; then
  printf 'FAIL: left behind by apt-get purge: %s\n' "${left[@]}" >&2
  exit 1
fi
echo "PASS: the purge left none of the package's $(wc -l <"$work/files") paths"
