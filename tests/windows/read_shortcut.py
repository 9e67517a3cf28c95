"""Prints the target path of a Windows shortcut (.lnk): the local base path
of its LinkInfo, as the shell reads it.  Usage: read_shortcut.py FILE.lnk"""

import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO = 0x1, 0x2

data = open(sys.argv[1], "rb").read()
if data[:4] != b"\x4c\x00\x00\x00":
    sys.exit("not a shell link")
flags = struct.unpack_from("<I", data, 20)[0]
offset = 76
if flags & HAS_ID_LIST:
    offset += 2 + struct.unpack_from("<H", data, offset)[0]
if not flags & HAS_LINK_INFO:
    sys.exit("the shortcut holds no link information")
_, _, _, _, base_path = struct.unpack_from("<IIIII", data, offset)
start = offset + base_path
print(data[start : data.index(b"\0", start)].decode("cp1252"))
