#!/usr/bin/env bash
# Package stage: builds the amd64 Debian package, checks its desktop entry,
# AppStream data and lintian's verdict, installs it with apt-get as a user
# would, starts the installed program under Xvfb, closes it, and purges the
# package, which must leave none of its files behind.
set -euo pipefail
cd "$(dirname "$0")/.."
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
desktop-file-validate $(dpkg -L veloria | grep '^/usr/share/applications/.*\.desktop$')
appstreamcli validate --no-net --pedantic $(dpkg -L veloria | grep '^/usr/share/metainfo/')

echo "--- one id for the entry, its icon, the AppStream component and the window"
metainfo=$(dpkg -L veloria | grep '^/usr/share/metainfo/.*\.metainfo\.xml$')
id=$(sed -n 's|^ *<id>\(.*\)</id>$|\1|p' "$metainfo" | head -n1)
entry=/usr/share/applications/$id.desktop
[ -n "$id" ] && [ -f "/usr/share/metainfo/$id.metainfo.xml" ] && [ -f "$entry" ] \
  || { echo "FAIL: no desktop entry and metainfo named after the id '$id'" >&2; exit 1; }
for line in "Icon=$id" "StartupWMClass=$id"; do
  grep -qx "$line" "$entry" || { echo "FAIL: $entry lacks $line" >&2; exit 1; }
done
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "/usr/share/metainfo/$id.metainfo.xml" \
  || { echo "FAIL: the metainfo does not launch $id.desktop" >&2; exit 1; }
for drawn in packaging/icons/veloria-*.png; do
  size=$(basename "$drawn" .png); size=${size#veloria-}
  cmp -s "$drawn" "/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" \
    || { echo "FAIL: the ${size} px icon is not installed as $id" >&2; exit 1; }
done
[ "$id" = org.veloria.Veloria ] || { echo "FAIL: the id is $id, not org.veloria.Veloria (the window's)" >&2; exit 1; }
echo "id $id: desktop entry, Icon, StartupWMClass, launchable and $(ls packaging/icons/veloria-*.png | wc -l) icon sizes agree"

echo "--- licence, software-centre data, the night-light action, the command line"
fail() { echo "FAIL: $*" >&2; exit 1; }
copyright=/usr/share/doc/veloria/copyright
# The project's own files are under the MIT licence (DEP-5's name: Expat).
awk '/^Files: \*$/ { getline; getline; print; exit }' "$copyright" | grep -qx 'License: Expat' ||
  fail "$copyright does not give the project's files the Expat (MIT) licence"
grep -q '^ Permission is hereby granted, free of charge' "$copyright" || fail "$copyright lacks the MIT licence's text"
cmp -s <(sed -n '/^ Permission is hereby granted/,/^ SOFTWARE\.$/p' "$copyright" | sed 's/^ \.$//; s/^ //') \
  <(sed -n '/^Permission is hereby granted/,/^SOFTWARE\.$/p' LICENSE) || fail "$copyright and LICENSE give different texts"
for tag in '<project_license>MIT</project_license>' '<metadata_license>CC0-1.0</metadata_license>' \
  '<developer_name>Veloria</developer_name>'; do
  grep -qF "$tag" "$metainfo" || fail "$metainfo lacks $tag"
done
grep -qx 'Actions=night-light;' "$entry" || fail "$entry offers no night-light action"
action=$(sed -n '/^\[Desktop Action night-light\]$/,/^\[/p' "$entry")
for line in 'Exec=veloria --night-light' 'Name[fr]=Démarrer en veilleuse rouge'; do
  grep -qxF "$line" <<<"$action" || fail "the night-light action of $entry lacks $line"
done
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY veloria --version)" = "veloria 1.0.0" ] || fail "veloria --version does not print 'veloria 1.0.0'"
code=0
env -u DISPLAY -u WAYLAND_DISPLAY veloria --bogus 2>/dev/null || code=$?
[ "$code" -eq 2 ] || fail "veloria --bogus ended with code $code, not 2"
readelf -S "$exe" | grep -q '\.comment' && fail "$exe still has a .comment section"
echo "MIT licence in the copyright file and the metainfo, the night-light action, --version, --bogus and no .comment"

echo "--- the installed program's window"
cc -O2 -o "$work/xclose" tools/x11-close-window.c -lX11
VELORIA_EXPECT_ICON=1 tests/e2e/with-xvfb.sh bash tools/check-window.sh "$work/xclose" veloria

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
