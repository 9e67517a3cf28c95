#!/usr/bin/python3
# A screen reader's view of the running program, through the real AT-SPI
# client library (pyatspi) on the session's accessibility bus. Each step
# prints what it saw; the first failure ends the script with code 1.
#   accessibility_reader.py WINDOW-ID SCREENSHOT-DIR STEP...
# Steps:
#   switches    the frame "Veloria" holds the four switches, each unchecked
#   tab         Tab moves the focus through them: weather, GPS, night light, torch
#   night       the toggle action checks "Veilleuse rouge" and tints the screen red
#   weather     the toggle action on "Conditions météo" shows the temperature label
#   torch-error torch-dialog, then dialog-ok
#   torch-dialog the toggle action on the torch opens a dialog with the error and OK
#   dialog-ok   the OK button's action closes that dialog
#   grows       (accessible_form.cpp) toggling "Première ligne" adds a switch
#               "Ligne ajoutée", which is then toggled in turn
import os
import subprocess
import sys
import time

import pyatspi

WINDOW, SHOTS, STEPS = sys.argv[1], sys.argv[2], sys.argv[3:]
SWITCHES_IN_TAB_ORDER = ["Conditions météo", "GPS", "Veilleuse rouge", "Allumer la torche"]
TEMPERATURE = "Température: 21.50 °C"
NO_TORCH = "Flash n'existe pas sur ce périphérique."
COMMON = os.path.join(os.path.dirname(os.path.abspath(__file__)), "common.sh")


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def wait_for(what, probe, seconds=15):
    deadline = time.time() + seconds
    while True:
        try:
            found = probe()
        except Exception:  # the tree changes under the reader: try again
            found = None
        if found:
            return found
        if time.time() > deadline:
            fail("no " + what + " within %d s" % seconds)
        time.sleep(0.1)


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def states(node):
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def frames(role):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None:
            continue
        for top in app:
            if top is not None and top.getRoleName() == role:
                yield top


def main_frame():
    return next((f for f in frames("frame") if f.name == "Veloria"), None)


def switches(frame):
    return {n.name: n for n in descendants(frame) if n.getRoleName() == "check box"}


def do_action(node, name):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if name not in names:
        fail("%r offers the actions %r, not %r" % (node.name, names, name))
    if not action.doAction(names.index(name)):
        fail("the %r action on %r was refused" % (name, node.name))


def on_display(*words):
    """A window function of common.sh, on whichever display the program runs."""
    subprocess.run(["bash", "-c", '. "$0"; "$@"', COMMON] + list(words), check=True)


def pixel(x, y):
    shot = SHOTS + "/reader.png"
    on_display("window_grab", WINDOW, shot)
    out = subprocess.run(["convert", shot, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    return tuple(out[:3])


frame = wait_for('frame "Veloria"', main_frame, 30)


def step_switches():
    found = wait_for("four switches", lambda: len(switches(frame)) >= 4 and switches(frame))
    for name in SWITCHES_IN_TAB_ORDER:
        if name not in found:
            fail("no switch named %r among %r" % (name, sorted(found)))
        if "checked" in states(found[name]):
            fail("%r is checked at start" % name)
    print("switches: %s, all unchecked" % ", ".join(sorted(found)))


def step_tab():
    on_display("window_focus", WINDOW)
    seen = []
    for expected in SWITCHES_IN_TAB_ORDER:
        on_display("window_key", WINDOW, "Tab")
        focused = wait_for("focus on %r after Tab" % expected,
                           lambda: next((n.name for n in switches(frame).values()
                                         if "focused" in states(n) and n.name == expected), None), 5)
        seen.append(focused)
    print("tab order: " + " > ".join(seen))


def step_night():
    before = pixel(200, 300)
    night = switches(frame)["Veilleuse rouge"]
    do_action(night, "toggle")
    wait_for('"Veilleuse rouge" checked', lambda: "checked" in states(night), 5)
    # The overlay blends 48 % of a red over the window below the header.
    after = wait_for("red tint", lambda: (lambda p: p if p[0] > before[0] + 60 else None)(pixel(200, 300)), 5)
    print("night light: checked; pixel (200, 300) went from %r to %r" % (before, after))


def step_weather():
    do_action(switches(frame)["Conditions météo"], "toggle")
    label = wait_for("label %r" % TEMPERATURE,
                     lambda: next((n for n in descendants(frame)
                                   if n.getRoleName() == "label" and n.name == TEMPERATURE), None), 15)
    print("weather: label %r" % label.name)


def error_dialogs():
    return [d for d in list(frames("dialog")) + list(frames("alert"))
            if any(n.name == NO_TORCH for n in descendants(d))]


def step_torch_dialog():
    do_action(switches(frame)["Allumer la torche"], "toggle")
    dialog = wait_for("error dialog", lambda: next(iter(error_dialogs()), None), 15)
    button = next((n for n in descendants(dialog) if n.getRoleName() == "push button" and n.name == "OK"), None)
    if button is None:
        fail("the dialog has no OK button")
    print("dialog: %s %r reads %r, button OK%s" % (dialog.getRoleName(), dialog.name, NO_TORCH,
                                                   " (focused)" if "focused" in states(button) else ""))


def step_dialog_ok():
    dialog = wait_for("error dialog", lambda: next(iter(error_dialogs()), None), 5)
    button = next((n for n in descendants(dialog) if n.getRoleName() == "push button" and n.name == "OK"), None)
    if button is None:
        fail("the dialog has no OK button")
    do_action(button, "click")
    wait_for("the dialog to close", lambda: not error_dialogs(), 10)
    print("dialog: closed by its OK button")


def step_torch_error():
    step_torch_dialog()
    step_dialog_ok()


def step_grows():
    first = wait_for('switch "Première ligne"', lambda: switches(frame).get("Première ligne"))
    if "Ligne ajoutée" in switches(frame):
        fail("the second row is there before the first switch is toggled")
    do_action(first, "toggle")
    added = wait_for('switch "Ligne ajoutée"', lambda: switches(frame).get("Ligne ajoutée"), 10)
    do_action(added, "toggle")
    wait_for('"Ligne ajoutée" checked', lambda: "checked" in states(added), 5)
    print('grows: "Ligne ajoutée" appeared at run time and was toggled')


for step in STEPS:
    globals()["step_" + step.replace("-", "_")]()
print("PASS: " + " ".join(STEPS))
