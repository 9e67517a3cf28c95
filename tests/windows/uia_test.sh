#!/usr/bin/env bash
# What a screen reader sees of the real program under wine, through a UI
# Automation client of ours in another process: the window, its title, the
# four switches by their French names, each a check box beside the caption
# that names it, in reading order; the keyboard focus following Tab through
# them in Tab order; and the program still ending with exit code 0 after its
# providers were handed out.
# Wine 8.0 answers neither UiaGetPatternProvider (unimplemented: the client
# process aborts), nor the toggle state, the bounding rectangle or the
# labelled-by relation across processes (E_NOTIMPL, E_FAIL); the providers'
# own tests check those in process.
#   uia_test.sh VELORIA-EXE POST-CLOSE-EXE UIA-CLIENT-EXE
#   (under with-xvfb.sh, with the wine prefix of tools/wine-env.sh)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/e2e_lib.sh"
. "$here/wine_e2e.sh"
exe=$1
post_close=$2
client=$3
e2e_need wine xdotool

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
echo "PASS: the four switches named in reading order, the focus following Tab, exit code 0"
