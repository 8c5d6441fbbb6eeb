#!/usr/bin/env python3
"""What a Wine prefix holds, and what changed in it.

  wineprefix.py snapshot PREFIX OUT.json
      Writes down every file and folder below drive_c (type, size, time of
      last change) and every registry key and value of the prefix.
  wineprefix.py compare BEFORE.json CONTROL.json AFTER.json
      Prints what differs between BEFORE and AFTER, leaving out what also
      differs between BEFORE and CONTROL: a CONTROL taken after Wine alone
      ran shows what Wine changes by itself on every start. Exits 1 if
      anything is left.

  wineprefix.py apps PREFIX NAME
      Prints each entry under "Apps" (the machine's Uninstall keys, in both
      registry views) whose DisplayName is NAME, a line each: its key, its
      DisplayVersion.

Wine writes its registry to disk when its server ends: run `wineserver -w`
before a snapshot.
"""

import json
import os
import re
import sys


def files(prefix):
    found = {}
    root = os.path.join(prefix, "drive_c")
    for folder, dirs, names in os.walk(root):
        for name in dirs + names:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            kind = "folder" if os.path.isdir(path) and not os.path.islink(path) else "file"
            if os.path.islink(path):
                found[os.path.relpath(path, root)] = ["link", os.readlink(path)]
            elif kind == "folder":
                found[os.path.relpath(path, root)] = ["folder"]
            else:
                found[os.path.relpath(path, root)] = ["file", info.st_size, info.st_mtime_ns]
    return found


def registry(path):
    """Key -> {value name -> value text}, from one of Wine's .reg files."""
    keys = {}
    current = None
    pending = ""
    with open(path, encoding="utf-8", errors="surrogateescape") as reg:
        for line in reg:
            line = line.rstrip("\n")
            if pending:
                line = pending + line.lstrip()
                pending = ""
            if line.endswith("\\") and current is not None:
                pending = line[:-1]
                continue
            if line.startswith("[") and "]" in line:
                # "[Key\\Name] 1702830000": the number is when it was written.
                current = line[: line.rindex("]") + 1]
                keys.setdefault(current, {})
            elif current is None or not line or line.startswith(";") or line.startswith("#"):
                continue
            elif line.startswith("@="):
                keys[current]["@"] = line[2:]
            elif line.startswith('"'):
                end = 1
                while end < len(line) and line[end] != '"':
                    end += 2 if line[end] == "\\" else 1
                keys[current][line[1:end]] = line[end + 2 :]
    return keys


def snapshot(prefix):
    hives = {}
    for hive in ("system", "user", "userdef"):
        hives[hive] = registry(os.path.join(prefix, hive + ".reg"))
    return {"files": files(prefix), "registry": hives}


# The display adapters and monitors, as device classes and as device
# interfaces, which Wine's display driver writes anew each time a program with
# windows starts (under CurrentControlSet in Wine 8, ControlSet001 in Wine 10).
WINE_DISPLAY_KEYS = re.compile(
    r"\[System\\\\(CurrentControlSet|ControlSet001)\\\\Control\\\\"
    r"(Class\\\\\{4D36E968-E325-11CE-BFC1-08002BE10318\}|Class\\\\\{4D36E96E-E325-11CE-BFC1-08002BE10318\}"
    r"|DeviceClasses\\\\\{E6F07B5F-EE97-4A90-B076-33F57BF4EAA7\}|DeviceClasses\\\\\{5B45201D-F2F2-4F3B-85BB-30FF1F953599\})"
    r"(\]|\\\\)",
    re.IGNORECASE)


def wine_display_key(key):
    return WINE_DISPLAY_KEYS.match(key) is not None


def differences(before, after):
    """Each difference once, by what it is about: a file, a key or a value."""
    found = {}
    for path in sorted(set(before["files"]) | set(after["files"])):
        old, new = before["files"].get(path), after["files"].get(path)
        if old != new:
            what = "left behind" if old is None else "gone" if new is None else "changed"
            found[("file", path)] = f"file {what}: C:\\{path}"
    for hive in before["registry"]:
        old_keys, new_keys = before["registry"][hive], after["registry"][hive]
        for key in sorted(set(old_keys) | set(new_keys)):
            if hive == "system" and wine_display_key(key):
                continue
            if key not in old_keys:
                found[(hive, key)] = f"{hive} key left behind: {key}"
            elif key not in new_keys:
                found[(hive, key)] = f"{hive} key gone: {key}"
                continue
            # Each value on its own as well, so that a value put into a key that
            # Wine also makes is not hidden behind Wine's key.
            old, new = old_keys.get(key, {}), new_keys[key]
            for name in sorted(set(old) | set(new)):
                if name not in old:
                    found[(hive, key, name)] = f"{hive} value left behind: {key} \"{name}\" = {new[name]}"
                elif name not in new:
                    found[(hive, key, name)] = f"{hive} value gone: {key} \"{name}\""
                elif old[name] != new[name]:
                    found[(hive, key, name)] = (
                        f"{hive} value changed: {key} \"{name}\": {old[name]} -> {new[name]}")
    return found


def left_behind(before, control, after):
    wine_own = differences(before, control)
    return [text for what, text in differences(before, after).items() if what not in wine_own]


UNINSTALL_KEY = re.compile(
    r"\[Software\\\\(Wow6432Node\\\\)?Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\([^\\\\]+)\]$",
    re.IGNORECASE)


def unquoted(text):
    return text[1:-1] if text and len(text) >= 2 and text[0] == text[-1] == '"' else text


def apps(prefix, name):
    found = []
    for key, values in registry(os.path.join(prefix, "system.reg")).items():
        match = UNINSTALL_KEY.match(key)
        if match and unquoted(values.get("DisplayName")) == name:
            found.append((match.group(2), unquoted(values.get("DisplayVersion", ""))))
    return sorted(found)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "apps":
        for key, version in apps(sys.argv[2], sys.argv[3]):
            print(f"{key}\t{version}")
        return 0
    if len(sys.argv) == 4 and sys.argv[1] == "snapshot":
        with open(sys.argv[3], "w", encoding="utf-8") as out:
            json.dump(snapshot(sys.argv[2]), out)
        return 0
    if len(sys.argv) == 5 and sys.argv[1] == "compare":
        before, control, after = (json.load(open(p, encoding="utf-8")) for p in sys.argv[2:5])
        left = left_behind(before, control, after)
        for text in left:
            print(text)
        return 1 if left else 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
