#!/usr/bin/env bash
# Makes the Windows installer with wixl, then sets right what wixl leaves
# wrong (msitools 0.101):
# - the database code page: wixl writes the strings as cp1252 bytes, as the
#   .wxs asks, but records code page 0 (the code page of whichever Windows
#   installs it), so "récente" would read "rÃ©cente" or worse elsewhere;
# - the summary information: its strings come out as UTF-8 under a 1252
#   code page; Explorer would show "Ã " for "à";
# - same-version upgrades: wixl ignores AllowSameVersionUpgrades, so a
#   rebuilt installer of the same version would add a second entry to the
#   list of installed programs instead of replacing the first.
#   make-msi.sh VERSION SOURCES OUT.msi
#   (SOURCES: a folder holding veloria.wxs, veloria.exe, veloria.ico and
#   LICENSE.txt)
set -euo pipefail
version=$1
sources=$(cd "$2" && pwd)
out=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$sources" && wixl -a x64 -D Version="$version" -D Exe=veloria.exe -D Icon=veloria.ico \
  -D License=LICENSE.txt -o "$work/veloria.msi" veloria.wxs)

mkdir "$work/tables"
# msidump writes the binary streams (the icon) below its working folder.
(cd "$work/tables" && msidump -d . "$work/veloria.msi" >/dev/null)
mkdir "$work/import"
printf '\r\n\r\n1252\t_ForceCodepage\r\n' >"$work/import/_ForceCodepage.idt"
# msidump writes UTF-8; msibuild stores the summary's strings as given.
iconv -f UTF-8 -t CP1252 "$work/tables/_SummaryInformation.idt" >"$work/import/_SummaryInformation.idt"
# The detection row of older versions takes the same version too:
# msidbUpgradeAttributesMigrateFeatures | msidbUpgradeAttributesVersionMaxInclusive.
awk -F '\t' -v OFS='\t' 'NR > 3 && $7 == "WIX_UPGRADE_DETECTED\r" { $5 = 513 } { print }' \
  "$work/tables/Upgrade.idt" >"$work/import/Upgrade.idt"
for table in _ForceCodepage _SummaryInformation Upgrade; do
  (cd "$work/import" && msibuild "$work/veloria.msi" -i "$table.idt")
done
mv "$work/veloria.msi" "$out"
