#!/usr/bin/env python3
"""wineprefix.py on hand-made prefixes: what a snapshot reads from Wine's
registry files and drive_c, and what compare reports of BEFORE, CONTROL (Wine
alone) and AFTER (Wine and the setup program)."""

import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wineprefix.py")

HEADER = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
BASE = '[Software\\\\Wine] 1702830000\n#time=1da3012\n"Version"="wine-8.0"\n\n'
# The display devices that Wine writes anew at every start, with a new time.
DISPLAY = ('[System\\\\CurrentControlSet\\\\Control\\\\Class\\\\{4D36E968-E325-11CE-BFC1-08002BE10318}\\\\0000]'
           ' 1702830{n}\n"DriverDesc"="Wine Adapter {n}"\n\n')
QUORBEL = '[Software\\\\Quorbel] 1702830100\n"Version"="1.0"\n\n'
WINE_KEY = '[Software\\\\Wine\\\\Drivers] 1702830050\n"Graphics"="x11"\n\n'

# name, (system.reg body, files) before, control, after, lines expected from compare
CASES = [
    ("nothing changed",
     (BASE, {}), (BASE, {}), (BASE, {}), []),
    ("only what Wine does by itself",
     (BASE + DISPLAY.replace("{n}", "1"), {}),
     (BASE + WINE_KEY + DISPLAY.replace("{n}", "2"), {"windows/temp/wine.tmp": "x"}),
     (BASE + WINE_KEY + DISPLAY.replace("{n}", "3"), {"windows/temp/wine.tmp": "x"}), []),
    ("a key left behind",
     (BASE, {}), (BASE, {}), (BASE + QUORBEL, {}),
     ['system key left behind: [Software\\\\Quorbel]',
      'system value left behind: [Software\\\\Quorbel] "Version" = "1.0"']),
    ("a value left behind in a key Wine also makes",
     (BASE, {}), (BASE + WINE_KEY, {}),
     (BASE + WINE_KEY.replace('"x11"\n', '"x11"\n"Quorbel"="1"\n'), {}),
     ['system value left behind: [Software\\\\Wine\\\\Drivers] "Quorbel" = "1"']),
    ("a value left behind in a key that was there",
     (BASE, {}), (BASE, {}), (BASE.replace('"wine-8.0"\n', '"wine-8.0"\n@="Quorbel"\n'), {}),
     ['system value left behind: [Software\\\\Wine] "@" = "Quorbel"']),
    ("a value changed",
     (BASE, {}), (BASE, {}), (BASE.replace("wine-8.0", "quorbel"), {}),
     ['system value changed: [Software\\\\Wine] "Version": "wine-8.0" -> "quorbel"']),
    ("a value gone",
     (BASE, {}), (BASE, {}), (BASE.replace('"Version"="wine-8.0"\n', ""), {}),
     ['system value gone: [Software\\\\Wine] "Version"']),
    ("a key gone",
     (BASE + QUORBEL, {}), (BASE + QUORBEL, {}), (BASE, {}),
     ['system key gone: [Software\\\\Quorbel]']),
    ("a value continued over lines",
     (BASE, {}), (BASE, {}),
     (BASE + '[Software\\\\Quorbel] 1702830100\n"Path"=hex(2):43,00,3a,00,\\\n  5c,00,00,00\n\n', {}),
     ['system key left behind: [Software\\\\Quorbel]',
      'system value left behind: [Software\\\\Quorbel] "Path" = hex(2):43,00,3a,00,5c,00,00,00']),
    ("a file left behind in a folder Wine makes",
     (BASE, {}), (BASE, {"windows/temp/wine.tmp": "x"}),
     (BASE, {"windows/temp/wine.tmp": "x", "windows/temp/nsis.tmp": "x"}),
     ["file left behind: C:\\windows/temp/nsis.tmp"]),
    ("a file changed",
     (BASE, {"Program Files/Quorbel/quorbel.exe": "1"}), (BASE, {"Program Files/Quorbel/quorbel.exe": "1"}),
     (BASE, {"Program Files/Quorbel/quorbel.exe": "12"}),
     ["file changed: C:\\Program Files/Quorbel/quorbel.exe"]),
]


def make_prefix(folder, system, files):
    os.makedirs(os.path.join(folder, "drive_c"))
    for hive, body in (("system", system), ("user", ""), ("userdef", "")):
        with open(os.path.join(folder, hive + ".reg"), "w", encoding="utf-8") as reg:
            reg.write(HEADER + body)
    for path, text in files.items():
        full = os.path.join(folder, "drive_c", path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)
        # The same time for every copy of a file, so that only its size tells.
        os.utime(full, ns=(1_700_000_000_000_000_000, 1_700_000_000_000_000_000))


def run(*arguments):
    return subprocess.run([sys.executable, TOOL, *arguments], capture_output=True, text=True, check=False)


class Compare(unittest.TestCase):
    def test_compare(self):
        for name, before, control, after, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as work:
                snapshots = []
                for label, (system, files) in (("before", before), ("control", control), ("after", after)):
                    make_prefix(os.path.join(work, label), system, files)
                    snapshots.append(os.path.join(work, label + ".json"))
                    made = run("snapshot", os.path.join(work, label), snapshots[-1])
                    self.assertEqual(made.returncode, 0, made.stderr)
                compared = run("compare", *snapshots)
                self.assertEqual(compared.stdout.splitlines(), expected)
                self.assertEqual(compared.returncode, 1 if expected else 0, compared.stderr)

    def test_usage(self):
        self.assertEqual(run("compare", "only-one.json").returncode, 2)


if __name__ == "__main__":
    unittest.main()
