#!/usr/bin/env python3
"""Prints where a Windows shortcut (.lnk) points and the folder it starts in.

  shelllink.py FILE.lnk
      prints three lines: the target's path, the working folder and the
      shortcut's own icon location (empty if it has none, when Windows shows
      the target's icon), as Windows paths; exits 1, with one line that
      says why, if the file is no shortcut, is cut short or broken, or names
      neither target nor folder.

The layout is Microsoft's Shell Link format ([MS-SHLLINK]): a header, the
target as an item list, a LinkInfo with its local path, then counted strings.
"""

import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON, IS_UNICODE = (
    1 << bit for bit in range(8))
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")


def need(data, offset, length, what):
    if offset < 0 or length < 0 or offset + length > len(data):
        raise ValueError(f"{what} runs past the end of the file ({offset} + {length} > {len(data)} bytes)")


def unpack(layout, data, offset, what):
    need(data, offset, struct.calcsize(layout), what)
    return struct.unpack_from(layout, data, offset)


def c_string(data, offset, end, unicode, what):
    """The string at offset, ended by a zero before end."""
    need(data, offset, 0, what)
    if unicode:
        for stop in range(offset, end - 1, 2):
            if data[stop : stop + 2] == b"\0\0":
                return data[offset:stop].decode("utf-16-le")
    else:
        stop = data.find(b"\0", offset, end)
        if stop >= 0:
            return data[offset:stop].decode("mbcs" if sys.platform == "win32" else "cp1252")
    raise ValueError(f"{what} has no end before byte {end}")


def parse(data):
    size, clsid, flags = unpack("<I16sI", data, 0, "the header")
    if size != 0x4C or clsid != LINK_CLSID:
        raise ValueError("not a shell link")
    need(data, 0, size, "the header")
    offset = size
    if flags & HAS_ID_LIST:
        (length,) = unpack("<H", data, offset, "the item list's size")
        need(data, offset + 2, length, "the item list")
        offset += 2 + length
    target = None
    if flags & HAS_LINK_INFO:
        info_size, header_size, info_flags, _volume, base_offset = unpack("<IIIII", data, offset, "the link info")
        if header_size < 0x1C or info_size < header_size:
            raise ValueError(f"the link info's sizes do not fit: {info_size} in all, {header_size} of header")
        need(data, offset, info_size, "the link info")
        end = offset + info_size
        if info_flags & 1:  # VolumeIDAndLocalBasePath
            if header_size >= 0x24:
                (unicode_offset,) = unpack("<I", data, offset + 0x1C, "the link info's header")
                target = c_string(data, offset + unicode_offset, end, True, "the target's path")
            else:
                target = c_string(data, offset + base_offset, end, False, "the target's path")
        offset = end
    strings = {}
    unicode = bool(flags & IS_UNICODE)
    width = 2 if unicode else 1
    for flag, what in ((HAS_NAME, "the description"), (HAS_RELATIVE_PATH, "the relative path"),
                       (HAS_WORKING_DIR, "the working folder"), (HAS_ARGUMENTS, "the arguments"),
                       (HAS_ICON, "the icon location")):
        if flags & flag:
            (count,) = unpack("<H", data, offset, f"{what}'s length")
            offset += 2
            need(data, offset, count * width, what)
            raw = data[offset : offset + count * width]
            strings[flag] = raw.decode("utf-16-le" if unicode else "cp1252")
            offset += count * width
    return target, strings.get(HAS_WORKING_DIR), strings.get(HAS_ICON, "")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        with open(sys.argv[1], "rb") as link:
            target, working, icon = parse(link.read())
    except (OSError, ValueError) as error:
        # A decoding error included: each is one line that names the file.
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
