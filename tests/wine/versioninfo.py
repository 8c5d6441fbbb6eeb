#!/usr/bin/env python3
"""Prints what a Windows version resource says, a line for each thing.

  versioninfo.py FILE
      FILE is the resource as wrestool -x -t16 writes it (VS_VERSIONINFO).
      Prints FILEVERSION and PRODUCTVERSION as four numbers (1.0.0.0), the
      translations as LANGUAGE-CODEPAGE in hexadecimal (0407-04b0), then each
      string of each string table as KEY=VALUE; exits 1 if it is no version
      resource.

The layout is Microsoft's: each block a length, the length of its value, a
type (1 for text), a key in UTF-16 and the value and the child blocks, each
on a 32-bit boundary.
"""

import struct
import sys

FIXED_SIGNATURE = 0xFEEF04BD


def aligned(offset):
    return (offset + 3) & ~3


def block(data, offset):
    """The block at offset: (key, value bytes, value is text, children, end)."""
    length, value_length, text = struct.unpack_from("<HHH", data, offset)
    if length < 6 or offset + length > len(data):
        raise ValueError(f"a block of {length} bytes at {offset}")
    end = offset + length
    key_end = offset + 6
    while data[key_end : key_end + 2] != b"\0\0":
        key_end += 2
        if key_end >= end:
            raise ValueError(f"a key without its end at {offset}")
    key = data[offset + 6 : key_end].decode("utf-16-le")
    value_start = aligned(key_end + 2)
    # A text value counts its characters, a binary one its bytes.
    value_bytes = value_length * 2 if text else value_length
    value = data[value_start : value_start + value_bytes]
    children = []
    child = aligned(value_start + value_bytes)
    while child < end:
        children.append(block(data, child))
        child = aligned(children[-1][4])
    return key, value, bool(text), children, end


def four(high, low):
    return f"{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}"


def describe(data):
    key, value, _text, children, _end = block(data, 0)
    if key != "VS_VERSION_INFO" or len(value) < 52:
        raise ValueError(f"the root block is {key!r} with {len(value)} bytes")
    fixed = struct.unpack_from("<13I", value)
    if fixed[0] != FIXED_SIGNATURE:
        raise ValueError("no fixed file information")
    lines = [f"FILEVERSION {four(fixed[2], fixed[3])}", f"PRODUCTVERSION {four(fixed[4], fixed[5])}"]
    for child_key, _value, _text, tables, _end in children:
        if child_key == "VarFileInfo":
            for var_key, var_value, _t, _c, _e in tables:
                for at in range(0, len(var_value) - 3, 4):
                    language, codepage = struct.unpack_from("<HH", var_value, at)
                    lines.append(f"{var_key} {language:04x}-{codepage:04x}")
        elif child_key == "StringFileInfo":
            for table_key, _v, _t, strings, _e in tables:
                for string_key, string_value, _t2, _c, _e2 in strings:
                    text = string_value.decode("utf-16-le").rstrip("\0")
                    lines.append(f"{table_key} {string_key}={text}")
    return lines


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as resource:
        try:
            lines = describe(resource.read())
        except (ValueError, struct.error, UnicodeDecodeError) as error:
            print(f"{sys.argv[1]}: {error}", file=sys.stderr)
            return 1
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
