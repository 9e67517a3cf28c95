"""Reads the built installer's bytes back: the code page of its strings and
of its summary information, and what the list of installed programs shows.

Usage: msi_test.py veloria.msi (run by ctest with Debian's python3, which
has python3-olefile; msiinfo comes with msitools)."""

import struct
import subprocess
import sys
import unittest

import olefile

MSI = None

# Stream names inside an MSI are packed two characters to one code unit.
ALPHABET = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz._"


def stream_name(packed):
    name = ""
    for ch in packed:
        c = ord(ch)
        if 0x3800 <= c < 0x4800:
            c -= 0x3800
            name += ALPHABET[c & 0x3F] + ALPHABET[(c >> 6) & 0x3F]
        elif 0x4800 <= c < 0x4840:
            name += ALPHABET[c - 0x4800]
        elif c == 0x4840:
            name += "!"
        else:
            name += ch
    return name


VT_I2, VT_LPSTR = 2, 30
PID_CODEPAGE, PID_COMMENTS, PID_AUTHOR = 1, 6, 4


def property_set(data):
    """The first section of an OLE property set: {property id: value}."""
    (section,) = struct.unpack_from("<I", data, 44)
    _, count = struct.unpack_from("<II", data, section)
    values = {}
    for i in range(count):
        pid, offset = struct.unpack_from("<II", data, section + 8 + 8 * i)
        at = section + offset
        (kind,) = struct.unpack_from("<I", data, at)
        if kind == VT_I2:
            values[pid] = struct.unpack_from("<h", data, at + 4)[0]
        elif kind == VT_LPSTR:
            (size,) = struct.unpack_from("<I", data, at + 4)
            values[pid] = data[at + 8 : at + 8 + size].rstrip(b"\0")
    return values


class Installer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.streams = {}
        with olefile.OleFileIO(MSI) as ole:
            for path in ole.listdir():
                cls.streams[stream_name(path[-1])] = ole.openstream(path).read()

    def table(self, name):
        text = subprocess.run(["msiinfo", "export", MSI, name], check=True, capture_output=True).stdout
        rows = [line.split(b"\t") for line in text.split(b"\r\n")[3:] if line]
        return rows

    def test_strings_are_cp1252_and_the_database_says_so(self):
        pool = self.streams["!_StringPool"]
        codepage = struct.unpack_from("<I", pool)[0] & 0x7FFFFFFF
        self.assertEqual(codepage, 1252)  # what _ForceCodepage reads back
        data = self.streams["!_StringData"]
        self.assertIn("plus récente".encode("cp1252"), data)
        self.assertNotIn("é".encode("utf-8"), data)

    def test_summary_information_is_cp1252_too(self):
        summary = property_set(self.streams["\x05SummaryInformation"])
        self.assertEqual(summary[PID_CODEPAGE], 1252)
        self.assertIn("à la lunette".encode("cp1252"), summary[PID_COMMENTS])
        self.assertEqual(summary[PID_AUTHOR].decode("cp1252"), "Les développeurs de Veloria")

    def test_the_installed_programs_list_shows_a_publisher_and_icon_and_no_modify(self):
        properties = {row[0]: row[1] for row in self.table("Property")}
        self.assertEqual(properties[b"ProductName"], b"Veloria")
        # msiinfo gives the strings in UTF-8, converted from the database code page.
        self.assertEqual(properties[b"Manufacturer"].decode("utf-8"), "Les développeurs de Veloria")
        self.assertEqual(properties[b"ARPPRODUCTICON"], b"veloria.ico")
        self.assertEqual(properties[b"ARPNOMODIFY"], b"1")
        # Per machine: the shortcut goes to every user's Start menu.
        self.assertEqual(properties[b"ALLUSERS"], b"1")
        icons = [row[0] for row in self.table("Icon")]
        self.assertIn(b"veloria.ico", icons)

    def test_a_rebuild_of_the_same_version_replaces_the_installed_one(self):
        (older,) = [row for row in self.table("Upgrade") if row[6] == b"WIX_UPGRADE_DETECTED"]
        self.assertEqual(older[2], b"1.0.0")  # VersionMax
        self.assertTrue(int(older[4]) & 0x200)  # msidbUpgradeAttributesVersionMaxInclusive


if __name__ == "__main__":
    MSI = sys.argv.pop(1)
    unittest.main()
