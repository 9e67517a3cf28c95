"""Prints the target path of a Windows shortcut (.lnk): the local base path
of its LinkInfo, as the shell reads it; with --arguments, the command-line
arguments it passes instead.
Usage: read_shortcut.py [--arguments] FILE.lnk"""

import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, IS_UNICODE = 0x10, 0x20, 0x80

want_arguments = sys.argv[1] == "--arguments"
data = open(sys.argv[-1], "rb").read()
if data[:4] != b"\x4c\x00\x00\x00":
    sys.exit("not a shell link")
flags = struct.unpack_from("<I", data, 20)[0]
offset = 76
if flags & HAS_ID_LIST:
    offset += 2 + struct.unpack_from("<H", data, offset)[0]
if not flags & HAS_LINK_INFO:
    sys.exit("the shortcut holds no link information")
link_info_size, _, _, _, base_path = struct.unpack_from("<IIIII", data, offset)
if not want_arguments:
    start = offset + base_path
    print(data[start : data.index(b"\0", start)].decode("cp1252"))
    sys.exit(0)
# The string data after the link information, in this order, each a count
# of characters and the characters.
offset += link_info_size
arguments = ""
for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS):
    if not flags & flag:
        continue
    count = struct.unpack_from("<H", data, offset)[0]
    width = 2 if flags & IS_UNICODE else 1
    text = data[offset + 2 : offset + 2 + count * width].decode("utf-16-le" if width == 2 else "cp1252")
    offset += 2 + count * width
    if flag == HAS_ARGUMENTS:
        arguments = text.rstrip("\0")
print(arguments)
