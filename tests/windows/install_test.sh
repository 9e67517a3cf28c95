#!/usr/bin/env bash
# The installer under wine: msiexec installs it silently, the Start-menu
# shortcut points at the installed program, a second one starts it with
# --night-light, the licence lies beside it, the list of installed programs
# has its entry (with the copyright), the installed program starts and ends
# with exit code 0 on WM_CLOSE, a rebuild of the same version and an
# installer of a later version each replace it (the same upgrade code), and
# msiexec removes that again.
#   install_test.sh MSI POST-CLOSE-EXE MSI-SOURCES
#   (under with-xvfb.sh, wine prefix set; MSI-SOURCES: the folder where the
#   build gathered the .wxs, the program and its icon for wixl)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/e2e_lib.sh"
. "$here/wine_e2e.sh"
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

# The second shortcut starts the same program under the red light.
night=$(dirname "$shortcut")/"Veloria en veilleuse rouge.lnk"
[ -f "$night" ] || e2e_fail "no Start-menu shortcut 'Veloria en veilleuse rouge'"
[ "$(/usr/bin/python3 "$here/read_shortcut.py" "$night")" = "$target" ] || e2e_fail "the night-light shortcut starts another program"
arguments=$(/usr/bin/python3 "$here/read_shortcut.py" --arguments "$night") || e2e_fail "unreadable shortcut $night"
[ "$arguments" = --night-light ] || e2e_fail "the night-light shortcut passes '$arguments', not --night-light"
echo "night-light shortcut: $target $arguments"
# The licence beside the program.
licence=$(dirname "$installed")/LICENSE.txt
cmp -s "$licence" "$here/../../LICENSE" || e2e_fail "the MIT licence is not installed beside the program"

entry=$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r')
grep -Eq 'DisplayName +REG_SZ +Veloria$' <<<"$entry" || e2e_fail "no uninstall entry named Veloria"
grep -Eq 'Comments +REG_SZ +Copyright \(c\) 2026 Veloria developers\. MIT licence' <<<"$entry" ||
  e2e_fail "the uninstall entry does not name the licence"
grep -Eq 'DisplayVersion +REG_SZ +1\.0\.0$' <<<"$entry" || e2e_fail "the uninstall entry is not version 1.0.0"
# reg prints in the console's OEM code page: é is one byte there.
LC_ALL=C grep -Eq 'Publisher +REG_SZ +Les d.veloppeurs de Veloria$' <<<"$entry" ||
  e2e_fail "the uninstall entry has no publisher"
grep -Eq 'NoModify +REG_DWORD +0x1$' <<<"$entry" || e2e_fail "the uninstall entry offers Modify"
echo "uninstall entry: Veloria 1.0.0 by Les développeurs de Veloria, no Modify"

wine_start "$target"
wine_close "$post_close"

make_msi=$here/../../packaging/windows/make-msi.sh
# A rebuild of the same version (a new product code): it must replace the
# installed one, not add a second entry.
bash "$make_msi" 1.0.0 "$sources" "$E2E_WORK/rebuilt.msi" || e2e_fail "could not rebuild the 1.0.0 installer"
wine msiexec /i "$E2E_WORK/rebuilt.msi" /qn || e2e_fail "msiexec /i of the rebuilt 1.0.0 failed with $?"
E2E_CLEANUPS=("wine msiexec /x '$E2E_WORK/rebuilt.msi' /qn")
products=$(wine uninstaller --list 2>/dev/null | tr -d '\r' | grep -c '|Veloria$')
[ "$products" -eq 1 ] || e2e_fail "$products products named Veloria after reinstalling 1.0.0, not 1"
echo "same version: the rebuilt 1.0.0 replaced the installed one"

# The same package as version 1.0.1: it must replace 1.0.0, not sit beside it.
bash "$make_msi" 1.0.1 "$sources" "$E2E_WORK/later.msi" || e2e_fail "could not make the 1.0.1 installer"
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
