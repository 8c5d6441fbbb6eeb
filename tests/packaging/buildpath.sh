#!/usr/bin/env bash
# No object of the build names the folders it was built in, in its debug
# information: every compiled target, Qt's resource and autogen objects among
# them, takes the project's prefix map, so that a package built in another
# path is the same bytes. An object that missed it keeps its absolute paths
# (DW_AT_comp_dir, the line table's files). A build without debug information
# has nothing to check, and is skipped.
# Usage: buildpath.sh SOURCE_DIR BINARY_DIR
set -euo pipefail
source "$(dirname "$0")/../lib/fail.sh"

source_dir=${1:?usage: buildpath.sh SOURCE_DIR BINARY_DIR}
binary_dir=${2:?usage: buildpath.sh SOURCE_DIR BINARY_DIR}
command -v readelf >/dev/null || { echo "SKIP: readelf is missing (package binutils)"; exit 77; }

# Another build below this one (build-deb.sh's, while a package test runs)
# is not this build's, and has paths of its own.
mapfile -d '' nested < <(find "$binary_dir" -mindepth 2 -name CMakeCache.txt -printf '%h\0')
prune=()
for folder in ${nested[@]+"${nested[@]}"}; do
    prune+=(-path "$folder" -prune -o)
done
mapfile -d '' objects < <(find "$binary_dir" ${prune[@]+"${prune[@]}"} -name '*.o' -type f -print0)
[ ${#objects[@]} -gt 0 ] || fail "no object files below $binary_dir: is it built?"
# names_folder: whether a line of standard input holds SOURCE_DIR or
# BINARY_DIR as a whole folder, alone or before a slash.
names_folder() {
    awk -v a="$source_dir" -v b="$binary_dir" '
        function names(line, dir,    at, next_char) {
            at = index(line, dir)
            if (!at) return 0
            next_char = substr(line, at + length(dir), 1)
            return next_char == "" || next_char == "/"
        }
        names($0, a) || names($0, b) { found = 1 }
        END { exit !found }'
}
# Every path of the debug information stands in these two string sections:
# the file and folder names in .debug_line_str (DWARF 5), any other in .debug_str.
checked=0 leaking=()
for object in "${objects[@]}"; do
    sections=$(readelf --wide --sections "$object") || fail "readelf cannot read $object"
    grep -q -F ' .debug_info ' <<<"$sections" || continue
    checked=$((checked + 1))
    if readelf --wide --string-dump=.debug_line_str --string-dump=.debug_str "$object" 2>/dev/null | names_folder; then
        leaking+=("${object#"$binary_dir/"}")
    fi
done
[ "$checked" -gt 0 ] || { echo "SKIP: no object below $binary_dir has debug information"; exit 77; }
[ ${#leaking[@]} = 0 ] || fail "${#leaking[@]} of $checked objects name the build's folders in their debug information: ${leaking[*]}"
echo "ok: none of the $checked objects with debug information names $source_dir or $binary_dir"
