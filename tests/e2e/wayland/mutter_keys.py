#!/usr/bin/python3
# Keys typed into mutter through its remote-desktop interface on the session
# bus (mutter offers no virtual keyboard to clients): each argument is a
# chord of X keysym names joined by "+", pressed in order and released in
# reverse, e.g. "Alt_L+F4" (mutter's own binding that closes the focused
# window).
#   mutter_keys.py CHORD...
# A remote-desktop session lives as long as the connection that made it, so
# one process makes it, types and stops it.
import sys
import time

from gi.repository import Gio, GLib

KEYSYMS = {"Alt_L": 0xFFE9, "Control_L": 0xFFE3, "Shift_L": 0xFFE1, "F4": 0xFFC1, "Tab": 0xFF09,
           "space": 0x20, "Return": 0xFF0D, "Escape": 0xFF1B}
NAME = "org.gnome.Mutter.RemoteDesktop"


def call(bus, path, interface, method, args=None):
    return bus.call_sync(NAME, path, interface, method, args, None, Gio.DBusCallFlags.NONE, 5000, None)


def main(chords):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    path = call(bus, "/org/gnome/Mutter/RemoteDesktop", NAME, "CreateSession").unpack()[0]
    session = NAME + ".Session"
    call(bus, path, session, "Start")
    time.sleep(0.3)
    for chord in chords:
        keys = [KEYSYMS[k] for k in chord.split("+")]
        for pressed, order in ((True, keys), (False, reversed(keys))):
            for key in order:
                call(bus, path, session, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (key, pressed)))
        time.sleep(0.1)
    call(bus, path, session, "Stop")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: mutter_keys.py CHORD...")
    main(sys.argv[1:])
