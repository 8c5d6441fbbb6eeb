#!/usr/bin/env python3
"""shelllink.py on shortcuts made here: a sound one is read, and each broken
one ends the tool with status 1 and one line that says what is wrong, in good
time."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "shelllink.py")
CLSID = bytes.fromhex("0114020000000000c000000000000046")
HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON, IS_UNICODE = (
    1 << bit for bit in range(8))

TARGET = "C:\\Program Files\\Quorbel\\quorbel.exe"
FOLDER = "C:\\Program Files\\Quorbel"
ICON = "C:\\Program Files\\Quorbel\\quorbel.exe"


def counted(text):
    return struct.pack("<H", len(text)) + text.encode("utf-16-le")


def link_info(target, unicode_path=True, header_size=None, info_size=None, path_offset=None, terminated=True):
    """A LinkInfo with a local path: its header, a volume id, the path in ANSI and,
    with a header of 0x24 bytes, in UTF-16."""
    header = 0x24 if unicode_path else 0x1C
    volume = struct.pack("<IIII", 0x10, 3, 0, 0x10)
    ansi = target.encode("cp1252") + b"\0"
    wide = target.encode("utf-16-le") + (b"\0\0" if terminated else b"")
    ansi_offset = header + len(volume)
    wide_offset = ansi_offset + len(ansi)
    body = volume + ansi + (wide if unicode_path else b"")
    size = header + len(body) if info_size is None else info_size
    fields = [size, header if header_size is None else header_size, 1, header, ansi_offset, 0,
              ansi_offset + len(ansi) - 1]
    if unicode_path:
        fields += [wide_offset if path_offset is None else path_offset, 0]
    return struct.pack(f"<{len(fields)}I", *fields) + body


def shortcut(info=None, strings=((HAS_WORKING_DIR, FOLDER), (HAS_ICON, ICON)), item_list=b"\x14\x00" + bytes(20),
             clsid=CLSID, unicode=True):
    flags = HAS_ID_LIST | HAS_LINK_INFO | (IS_UNICODE if unicode else 0)
    for flag, _text in strings:
        flags |= flag
    header = struct.pack("<I16sI", 0x4C, clsid, flags) + bytes(0x4C - 24)
    return header + item_list + (link_info(TARGET) if info is None else info) + b"".join(
        counted(text) for _flag, text in strings)


SOUND = shortcut()
# Where the strings after the link info begin.
STRINGS = len(SOUND) - len(counted(FOLDER)) - len(counted(ICON))

# name, the shortcut's bytes, what the one line must say
BROKEN = [
    ("empty", b"", "the header runs past the end"),
    ("header cut short", SOUND[:40], "the header runs past the end"),
    ("another class", shortcut(clsid=bytes(16)), "not a shell link"),
    ("item list past the end", SOUND[:0x4C] + b"\xff\xff" + bytes(8), "the item list runs past the end"),
    ("link info past the end", SOUND[: 0x4C + 22 + 40], "the link info runs past the end"),
    ("link info smaller than its header", shortcut(info=link_info(TARGET, info_size=8)), "sizes do not fit"),
    ("link info header too small", shortcut(info=link_info(TARGET, header_size=4)), "sizes do not fit"),
    # The file ends inside the UTF-16 path: the tool once read on for ever.
    ("UTF-16 path cut short", SOUND[: 0x4C + 22 + 0x24 + 0x10 + len(TARGET) + 1 + 20],
     "the link info runs past the end"),
    ("UTF-16 path without its end",
     shortcut(info=link_info(TARGET, terminated=False), strings=()), "the target's path has no end"),
    ("UTF-16 path past the link info", shortcut(info=link_info(TARGET, path_offset=0x7fffffff)),
     "the target's path runs past the end"),
    ("ANSI path without its end",
     shortcut(info=link_info(TARGET, unicode_path=False)[:-1].replace(
         struct.pack("<I", 0x1C + 0x10 + len(TARGET) + 1), struct.pack("<I", 0x1C + 0x10 + len(TARGET)), 1),
         strings=()), "the target's path has no end"),
    ("working folder past the end", SOUND[:STRINGS] + struct.pack("<H", 500) + bytes(10),
     "the working folder runs past the end"),
    ("icon location's length cut off", SOUND[: STRINGS + len(counted(FOLDER)) + 1],
     "the icon location's length runs past the end"),
    ("working folder not UTF-16",
     SOUND[:STRINGS] + struct.pack("<H", 1) + b"\x00\xd8" + counted(ICON), "utf-16"),
    ("no working folder", shortcut(strings=((HAS_ICON, ICON),)), "working folder None"),
]


def run(path):
    return subprocess.run([sys.executable, TOOL, path], capture_output=True, text=True, timeout=20, check=False)


class ShellLink(unittest.TestCase):
    def read(self, data):
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "Quorbel.lnk")
            with open(path, "wb") as out:
                out.write(data)
            return path, run(path)

    def test_sound(self):
        for name, data, expected in [
            ("UTF-16 path", SOUND, [TARGET, FOLDER, ICON]),
            ("ANSI path, no icon", shortcut(info=link_info(TARGET, unicode_path=False), strings=(
                (HAS_NAME, "Quorbel"), (HAS_WORKING_DIR, FOLDER))), [TARGET, FOLDER, ""]),
        ]:
            with self.subTest(name):
                _path, result = self.read(data)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertEqual(result.stdout.splitlines(), expected)

    def test_broken(self):
        for name, data, expected in BROKEN:
            with self.subTest(name):
                path, result = self.read(data)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stdout, "")
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertTrue(lines[0].startswith(path + ": "), lines[0])
                self.assertIn(expected, lines[0])

    def test_missing_file(self):
        result = run("/nonexistent/Quorbel.lnk")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)


if __name__ == "__main__":
    unittest.main()
