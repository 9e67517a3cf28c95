#!/usr/bin/env bash
# The installer under wine: msiexec installs it silently, the Start-menu
# shortcut points at the installed program, the list of installed programs
# has its entry, the installed program starts and ends with exit code 0 on
# WM_CLOSE, an installer of a later version replaces it (the same upgrade
# code), and msiexec removes that again.
#   install_test.sh MSI POST-CLOSE-EXE MSI-SOURCES
#   (under with-xvfb.sh, wine prefix set; MSI-SOURCES: the folder where the
#   build gathered the .wxs, the program and its icon for wixl)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/e2e_lib.sh"
msi=$1
post_close=$2
sources=$3
e2e_need wine winepath wixl xdotool /usr/bin/python3

wine msiexec /i "$msi" /qn || e2e_fail "msiexec /i failed with $?"
E2E_CLEANUPS+=("wine msiexec /x '$msi' /qn")

shortcut=
for menu in "$(winepath -u 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs')" \
            "$(winepath -u "$(wine cmd /c 'echo %APPDATA%' | tr -d '\r')")/Microsoft/Windows/Start Menu/Programs"; do
  [ -f "$menu/Veloria.lnk" ] && shortcut=$menu/Veloria.lnk
done
[ -n "$shortcut" ] || e2e_fail "no Start-menu shortcut Veloria.lnk"
target=$(/usr/bin/python3 "$here/read_shortcut.py" "$shortcut") || e2e_fail "unreadable shortcut $shortcut"
echo "shortcut: $target"
installed=$(winepath -u "$target")
[ -f "$installed" ] || e2e_fail "the shortcut's target $target is not installed"
cmp -s "$installed" "$(dirname "$msi")/app/veloria.exe" || e2e_fail "the installed program is not the one built"

entry=$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r')
grep -Eq 'DisplayName +REG_SZ +Veloria$' <<<"$entry" || e2e_fail "no uninstall entry named Veloria"
grep -Eq 'DisplayVersion +REG_SZ +1\.0\.0$' <<<"$entry" || e2e_fail "the uninstall entry is not version 1.0.0"
echo "uninstall entry: Veloria 1.0.0"

printf '#!/bin/sh\nexec wine "%s"\n' "$target" >"$E2E_WORK/veloria"
printf '#!/bin/sh\nexec wine "%s"\n' "$post_close" >"$E2E_WORK/close"
chmod +x "$E2E_WORK/veloria" "$E2E_WORK/close"
e2e_start "$E2E_WORK/veloria"
e2e_close "$E2E_WORK/close"

# The same package as version 1.0.1: it must replace 1.0.0, not sit beside it.
cp "$sources"/veloria.wxs "$sources"/veloria.exe "$sources"/veloria.ico "$E2E_WORK"/
(cd "$E2E_WORK" && wixl -a x64 -D Version=1.0.1 -D Exe=veloria.exe -D Icon=veloria.ico -o later.msi veloria.wxs) ||
  e2e_fail "wixl could not make the 1.0.1 installer"
wine msiexec /i "$E2E_WORK/later.msi" /qn || e2e_fail "msiexec /i of 1.0.1 failed with $?"
E2E_CLEANUPS=("wine msiexec /x '$E2E_WORK/later.msi' /qn")
products=$(wine uninstaller --list 2>/dev/null | tr -d '\r' | grep -c '|Veloria$')
entry=$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r')
[ "$products" -eq 1 ] || e2e_fail "$products products named Veloria after the upgrade, not 1"
grep -Eq 'DisplayVersion +REG_SZ +1\.0\.1$' <<<"$entry" || e2e_fail "the upgrade did not leave version 1.0.1 listed"
echo "upgrade: 1.0.1 replaced 1.0.0"

wine msiexec /x "$E2E_WORK/later.msi" /qn || e2e_fail "msiexec /x failed with $?"
E2E_CLEANUPS=()
[ ! -e "$installed" ] || e2e_fail "the program is still there after msiexec /x"
echo "PASS: installed, shortcut to $target, listed, started and closed with exit code 0, upgraded, removed"
