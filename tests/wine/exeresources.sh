#!/usr/bin/env bash
# What Windows reads from quorbel.exe itself: the icon that Explorer, the Start
# menu, the task bar and "Apps" show, which must be the generator's icon file
# with all its sizes; and the version resource of the file's properties and of
# a school's inventory, with the build's version.
# Usage: exeresources.sh QUORBEL-EXE ICO VERSION
set -uo pipefail

exe=${1:?quorbel.exe}
ico=${2:?the icon file the generator drew}
version=${3:?the configured version}

source "$(dirname "$0")/../lib/fail.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

wrestool -l "$exe" >"$work/list.txt" 2>"$work/stderr.txt" || { cat "$work/stderr.txt" >&2; fail "wrestool cannot read $exe"; }
grep -q -- '--type=14 ' "$work/list.txt" || { cat "$work/list.txt" >&2; fail "$exe holds no icon"; }
grep -q -- '--type=16 ' "$work/list.txt" || { cat "$work/list.txt" >&2; fail "$exe holds no version resource"; }

# wrestool puts the icon's images back together as an icon file.
wrestool -x -t14 "$exe" >"$work/icon.ico" 2>"$work/stderr.txt" || { cat "$work/stderr.txt" >&2; fail "cannot take the icon out of $exe"; }
icotool -l "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=\([0-9]*\).*/\1x\2x\3/p' \
    | paste -sd' ' >"$work/sizes.txt"
expected_sizes="16x16x32 24x24x32 32x32x32 48x48x32 64x64x32 128x128x32 256x256x32"
[ "$(cat "$work/sizes.txt")" = "$expected_sizes" ] \
    || fail "the icon in $exe has the sizes (width x height x bits) $(cat "$work/sizes.txt"), not $expected_sizes"
# wrestool pads the file it writes; the directory, and so every image it
# names, must be the bytes of the generator's file.
cmp -s -n "$(stat -c %s "$ico")" "$work/icon.ico" "$ico" || fail "the icon in $exe is not the one the generator drew, $ico"
echo "ok: $exe carries the generator's icon, $expected_sizes"

wrestool -x -R -t16 "$exe" >"$work/version.bin" 2>"$work/stderr.txt" || { cat "$work/stderr.txt" >&2; fail "cannot take the version out of $exe"; }
python3 "$(dirname "$0")/versioninfo.py" "$work/version.bin" >"$work/version.txt" || fail "cannot read the version resource of $exe"
# Windows counts in four numbers, the missing ones 0.
IFS=. read -r major minor patch tweak <<<"$version"
words=${major:-0}.${minor:-0}.${patch:-0}.${tweak:-0}
table=040704B0
cat >"$work/expected.txt" <<EXPECTED
FILEVERSION $words
PRODUCTVERSION $words
$table CompanyName=das Quorbel-Team
$table FileDescription=Das kleine Einmaleins üben
$table FileVersion=$version
$table InternalName=quorbel
$table OriginalFilename=quorbel.exe
$table ProductName=Quorbel
$table ProductVersion=$version
Translation 0407-04b0
EXPECTED
grep -v " LegalCopyright=" "$work/version.txt" >"$work/found.txt"
diff -u "$work/expected.txt" "$work/found.txt" >&2 || fail "the version resource of $exe is not what Windows should show"
grep -qxE "$table LegalCopyright=© [0-9]{4}(-[0-9]{4})? das Quorbel-Team" "$work/version.txt" \
    || fail "the copyright of $exe is $(grep LegalCopyright "$work/version.txt" || echo missing)"
echo "ok: the version resource of $exe says $(cut -d' ' -f2- "$work/version.txt" | paste -sd,)"
