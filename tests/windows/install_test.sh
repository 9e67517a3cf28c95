#!/usr/bin/env bash
# The installer under wine: msiexec installs it silently, the Start-menu
# shortcut points at the installed program, the list of installed programs
# has its entry, the installed program starts and ends with exit code 0 on
# WM_CLOSE, and msiexec removes it again.
#   install_test.sh MSI POST-CLOSE-EXE   (under with-xvfb.sh, wine prefix set)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/e2e_lib.sh"
msi=$1
post_close=$2
e2e_need wine winepath xdotool /usr/bin/python3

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

wine msiexec /x "$msi" /qn || e2e_fail "msiexec /x failed with $?"
E2E_CLEANUPS=()
[ ! -e "$installed" ] || e2e_fail "the program is still there after msiexec /x"
echo "PASS: installed, shortcut to $target, listed, started and closed with exit code 0, removed"
