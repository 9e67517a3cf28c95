"""Reads the executable's settings back from the built file: subsystem,
imports, manifest, version block and icon group.

Usage: resources_test.py veloria.exe (run by ctest with Debian's python3,
which has python3-pefile)."""

import struct
import sys
import unittest
import xml.etree.ElementTree as ET

import pefile

EXE = None

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPAT = "{urn:schemas-microsoft-com:compatibility.v1}"
WS2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
WS2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"

SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "10",
}

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


class Executable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(EXE)

    def resources(self, type_id):
        for entry in self.pe.DIRECTORY_ENTRY_RESOURCE.entries:
            if entry.id == type_id:
                return entry.directory.entries
        self.fail(f"no resource of type {type_id}")

    def data(self, entry):
        leaf = entry.directory.entries[0].data.struct
        return self.pe.get_data(leaf.OffsetToData, leaf.Size)

    def test_is_a_64_bit_gui_program_without_mingw_dlls(self):
        self.assertEqual(self.pe.FILE_HEADER.Machine, 0x8664)
        self.assertEqual(self.pe.OPTIONAL_HEADER.Subsystem, pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"])
        dlls = {i.dll.decode().lower() for i in self.pe.DIRECTORY_ENTRY_IMPORT}
        for mingw in ("libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll"):
            self.assertNotIn(mingw, dlls)

    def manifest(self):
        (entry,) = self.resources(RT_MANIFEST)
        self.assertEqual(entry.id, 1)  # read by the loader at process creation
        return ET.fromstring(self.data(entry))

    def test_manifest_declares_dpi_awareness_controls_rights_and_systems(self):
        root = self.manifest()
        settings = root.find(f"{ASM_V3}application/{ASM_V3}windowsSettings")
        self.assertEqual(settings.find(f"{WS2005}dpiAware").text, "True/PM")
        self.assertEqual(settings.find(f"{WS2016}dpiAwareness").text, "PerMonitorV2, PerMonitor")

        identity = root.find(f"{ASM_V1}dependency/{ASM_V1}dependentAssembly/{ASM_V1}assemblyIdentity")
        self.assertEqual(identity.get("name"), "Microsoft.Windows.Common-Controls")
        self.assertEqual(identity.get("version"), "6.0.0.0")
        self.assertEqual(identity.get("processorArchitecture"), "*")
        self.assertEqual(identity.get("language"), "*")

        level = root.find(f"{ASM_V3}trustInfo/{ASM_V3}security/{ASM_V3}requestedPrivileges/{ASM_V3}requestedExecutionLevel")
        self.assertEqual(level.get("level"), "asInvoker")
        self.assertEqual(level.get("uiAccess"), "false")

        systems = [os.get("Id") for os in root.iter(f"{COMPAT}supportedOS")]
        self.assertEqual(sorted(SUPPORTED_OS[i] for i in systems), sorted(SUPPORTED_OS.values()))

    def test_version_block_reads_1_0_0_0_for_veloria(self):
        fixed = self.pe.VS_FIXEDFILEINFO[0]
        self.assertEqual((fixed.FileVersionMS, fixed.FileVersionLS), (0x10000, 0))
        self.assertEqual((fixed.ProductVersionMS, fixed.ProductVersionLS), (0x10000, 0))
        self.assertEqual(fixed.FileFlags & fixed.FileFlagsMask, 0)
        self.assertEqual(fixed.FileOS, 0x4)  # VOS__WINDOWS32
        self.assertEqual(fixed.FileType, 0x1)  # VFT_APP

        strings, translations = {}, []
        for info in self.pe.FileInfo[0]:
            for table in getattr(info, "StringTable", []):
                self.assertEqual(table.LangID.lower(), b"040904e4")
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
            for var in getattr(info, "Var", []):
                translations.append(var.entry.get(b"Translation"))
        self.assertEqual(translations, ["0x0409 0x04e4"])
        expected = {
            "FileDescription": "veloria",
            "ProductName": "veloria",
            "FileVersion": "1.0.0.0",
            "ProductVersion": "1.0.0.0",
            "ProgramID": "org.veloria.Veloria",
            "CompanyName": "Les développeurs de Veloria",
            "LegalCopyright": "Copyright (c) 2026 Veloria developers. MIT licence.",
        }
        for key, value in expected.items():
            self.assertEqual(strings.get(key), value, key)

    def test_main_icon_holds_four_alpha_bitmaps_and_a_png(self):
        groups = {str(e.name): e for e in self.resources(RT_GROUP_ICON)}
        self.assertIn("MAINICON", groups)
        group = self.data(groups["MAINICON"])
        reserved, kind, count = struct.unpack_from("<HHH", group)
        self.assertEqual((reserved, kind, count), (0, 1, 5))
        icons = {e.id: e for e in self.resources(RT_ICON)}
        seen = {}
        for i in range(count):
            w, h, _, _, _, bits, _, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
            image = self.data(icons[icon_id])
            size = w or 256
            self.assertEqual(w, h)
            if size == 256:
                self.assertEqual(image[:8], b"\x89PNG\r\n\x1a\n")
            else:
                header_size, bw, _, _, bitcount = struct.unpack_from("<IiiHH", image)
                self.assertEqual((header_size, bw, bitcount, bits), (40, size, 32, 32))
                # Alpha that is not all opaque: the edges are see-through.
                pixels = image[40 : 40 + size * size * 4]
                self.assertLess(min(pixels[3::4]), 255)
            seen[size] = True
        self.assertEqual(sorted(seen), [16, 24, 32, 48, 256])


if __name__ == "__main__":
    EXE = sys.argv.pop(1)
    unittest.main(verbosity=2)
