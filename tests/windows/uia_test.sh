#!/usr/bin/env bash
# What a screen reader sees of the real program under wine, through a UI
# Automation client of ours in another process: the window, its title, the
# four switches by their French names, each a check box beside the caption
# that names it, in reading order; the keyboard focus following Tab through
# them in Tab order; the error dialog's text and its OK button; the program
# ending with exit code 0 after its providers were handed out, and running
# where uiautomationcore.dll is missing.
# Wine 8.0 answers neither UiaGetPatternProvider (unimplemented: the client
# process aborts), nor the toggle state, the bounding rectangle or the
# labelled-by relation across processes (E_NOTIMPL, E_FAIL): the Toggle
# pattern is called in process here (uia_host.cpp), and the providers' own
# tests check the rest.
#   uia_test.sh VELORIA-EXE POST-CLOSE-EXE UIA-CLIENT-EXE UIA-HOST-EXE
#   (under with-xvfb.sh, with the wine prefix of tools/wine-env.sh)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/e2e_lib.sh"
. "$here/wine_e2e.sh"
exe=$1
post_close=$2
client=$3
host=$4
e2e_need wine winepath xdotool import compare convert od

tree() { timeout 60 wine "$client" tree 2>/dev/null | tr -d '\r'; }

wine_start "$exe"
seen=$(tree) || e2e_fail "the client saw nothing: $seen"
echo "$seen"
# The check boxes and the texts beside them, in reading order, with nothing
# focused yet.
expected='window "Veloria"
text "Nuitoscope"
text "Allumer la torche"
check-box "Allumer la torche"
text "Veilleuse rouge"
check-box "Veilleuse rouge"
text "GPS"
check-box "GPS"
text "Conditions météo"
check-box "Conditions météo"'
named=$(sed -n 's/^ *\(window\|text\|check-box\) \("[^"]\+"\).*/\1 \2/p' <<<"$seen")
[ "$named" = "$expected" ] || e2e_fail "the named elements are not the window's: $named"
grep -q 'focused' <<<"$seen" && e2e_fail "an element has the focus before any key"

# Tab runs weather, GPS, night light, torch; each key waits for the repaint
# of the focus ring before the client looks.
xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || e2e_fail "xdotool could not focus the window"
sleep 0.5
order=()
for _ in 1 2 3 4; do
  before=$(e2e_repaints)
  xdotool key --window "$E2E_WINDOW" Tab 2>/dev/null || e2e_fail "xdotool could not type Tab"
  e2e_wait_until 10 e2e_repainted_since "$before" || e2e_fail "no repaint within 10 s of Tab"
  focused=$(tree | sed -n 's/^ *check-box "\([^"]*\)".* focused.*/\1/p')
  order+=("$focused")
done
echo "focus after each Tab: ${order[*]}"
[ "$(printf '%s|' "${order[@]}")" = "Conditions météo|GPS|Veilleuse rouge|Allumer la torche|" ] ||
  e2e_fail "the focus did not follow Tab: ${order[*]}"

wine_close "$post_close"

# The program with a camera that has no torch control (uia-host). The night
# light through its check box's Toggle pattern, called in process: the tint
# on screen is the one a click gives, 0.48 × (254, 27, 27) + 0.52 × what lay
# below, give or take 2, below the header but for the switch itself, and
# the header is untouched.
: >"$E2E_LOG"
trigger=$E2E_WORK/toggle
wine_start "$host" "$(winepath -w "$trigger" 2>/dev/null)"
opened=$E2E_WORK/opened.png
e2e_shot "$opened"
before=$(e2e_repaints)
printf 'Veilleuse rouge\n' >"$trigger"
e2e_wait_until 20 grep -q '^veloria-uia-toggle' "$E2E_LOG" || e2e_fail "the host did not toggle within 20 s"
grep -q '^veloria-uia-toggle Veilleuse rouge 0x00000000' "$E2E_LOG" ||
  e2e_fail "Toggle failed: $(grep '^veloria-uia-toggle' "$E2E_LOG")"
e2e_wait_until 10 e2e_repainted_since "$before" || e2e_fail "no repaint within 10 s of Toggle"
night=$E2E_WORK/night.png
e2e_shot "$night"
night_light_tinted "$opened" "$night" || e2e_fail "the night light's tint is not on screen after Toggle"

# The torch on a camera without the control: the error dialog, a window
# with its message as text and an OK button that has the focus.
windows=$(windows_shown)
e2e_click_switch "$E2E_ROW_TORCH"
more_windows() { [ "$(windows_shown)" -gt "$windows" ]; }
e2e_wait_until 20 more_windows || e2e_fail "no dialog within 20 s of the torch"
# Wine's client takes up to several seconds an answer while a modal
# dialog runs, and may list the dialog before its provider answers.
dialog_read() {
  tree >"$E2E_WORK/tree.txt"
  grep -q '^  button "OK"' "$E2E_WORK/tree.txt"
}
e2e_wait_until 60 dialog_read || e2e_fail "the client saw no dialog: $(cat "$E2E_WORK/tree.txt")"
cat "$E2E_WORK/tree.txt"
dialog=$(sed -n '/^window "Veloria" dialog/,/^window/p' "$E2E_WORK/tree.txt" | sed -n 's/^ \+\(text\|button\)/\1/p')
[ "$dialog" = 'text "Flash n'"'"'existe pas sur ce périphérique."
button "OK" focused' ] || e2e_fail "the dialog reads: $dialog"
box=$(xdotool search --onlyvisible --name '^Veloria$' | grep -vx "$E2E_WINDOW" | head -n1)
xdotool key --window "$box" Return 2>/dev/null || e2e_fail "xdotool could not type Return"
e2e_wait_until 20 eval '! tree | grep -q "^window \"Veloria\" dialog"' || e2e_fail "the dialog stayed"

wine_close "$post_close"

# Where UI Automation's core is missing, the program answers a client's
# request as a window without a provider, and goes on.
: >"$E2E_LOG"
WINEDLLOVERRIDES="$WINEDLLOVERRIDES;uiautomationcore=d" wine_start "$exe"
tree >"$E2E_WORK/tree.txt"
echo "without uiautomationcore.dll: $(head -n1 "$E2E_WORK/tree.txt")"
grep -q 'check-box' "$E2E_WORK/tree.txt" && e2e_fail "switches published without uiautomationcore.dll"
xdotool key --window "$E2E_WINDOW" Tab 2>/dev/null || e2e_fail "xdotool could not type Tab"
wine_close "$post_close"
echo "PASS: the four switches named in reading order, the focus following Tab, the night light through Toggle, the error dialog read, nothing published but a working window without uiautomationcore.dll, exit code 0"
