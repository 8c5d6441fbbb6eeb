#!/usr/bin/env python3
"""Prints where a Windows shortcut (.lnk) points and the folder it starts in.

  shelllink.py FILE.lnk
      prints three lines: the target's path, the working folder and the
      shortcut's own icon location (empty if it has none, when Windows shows
      the target's icon), as Windows paths; exits 1 if the file is no
      shortcut or names neither target nor folder.

The layout is Microsoft's Shell Link format ([MS-SHLLINK]): a header, the
target as an item list, a LinkInfo with its local path, then counted strings.
"""

import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON, IS_UNICODE = (
    1 << bit for bit in range(8))
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")


def c_string(data, offset, unicode):
    if unicode:
        end = offset
        while data[end : end + 2] != b"\0\0":
            end += 2
        return data[offset:end].decode("utf-16-le")
    return data[offset : data.index(b"\0", offset)].decode("mbcs" if sys.platform == "win32" else "cp1252")


def parse(data):
    size, clsid, flags = struct.unpack_from("<I16sI", data, 0)
    if size != 0x4C or clsid != LINK_CLSID:
        raise ValueError("not a shell link")
    offset = size
    if flags & HAS_ID_LIST:
        (length,) = struct.unpack_from("<H", data, offset)
        offset += 2 + length
    target = None
    if flags & HAS_LINK_INFO:
        info_size, header_size, info_flags, _volume, base_offset = struct.unpack_from("<IIIII", data, offset)
        if info_flags & 1:  # VolumeIDAndLocalBasePath
            if header_size >= 0x24:
                (unicode_offset,) = struct.unpack_from("<I", data, offset + 0x1C)
                target = c_string(data, offset + unicode_offset, True)
            else:
                target = c_string(data, offset + base_offset, False)
        offset += info_size
    strings = {}
    unicode = bool(flags & IS_UNICODE)
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON):
        if flags & flag:
            (count,) = struct.unpack_from("<H", data, offset)
            offset += 2
            width = 2 if unicode else 1
            raw = data[offset : offset + count * width]
            strings[flag] = raw.decode("utf-16-le" if unicode else "cp1252")
            offset += count * width
    return target, strings.get(HAS_WORKING_DIR), strings.get(HAS_ICON, "")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as link:
        try:
            target, working, icon = parse(link.read())
        except (ValueError, struct.error, IndexError) as error:
            print(f"{sys.argv[1]}: {error}", file=sys.stderr)
            return 1
    if not target or not working:
        print(f"{sys.argv[1]}: target {target!r}, working folder {working!r}", file=sys.stderr)
        return 1
    print(target)
    print(working)
    print(icon)
    return 0


if __name__ == "__main__":
    sys.exit(main())
