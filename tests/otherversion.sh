#!/usr/bin/env bash
# The version reaches quorbel.exe from the one place it is set: the program
# configured with another version, in a build folder of its own, and its
# resources read back as for the build itself.
# Usage: otherversion.sh SOURCE-DIR WORK-DIR VERSION ICON CMAKE-ARGUMENT...
#   ICON is the icon file's path below the build folder.
set -uo pipefail

source_dir=${1:?source dir}
work=${2:?work dir}
version=${3:?version}
icon=${4:?icon file below the build folder}
shift 4

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$work"
trap 'rm -rf "$work"' EXIT
# Only the program: its tests and packages are those of the build itself.
cmake -S "$source_dir" -B "$work" "$@" -DQUORBEL_VERSION="$version" -DBUILD_TESTING=OFF >"$work.log" 2>&1 \
    || { tail -n 30 "$work.log" >&2; fail "cannot configure with version $version"; }
cmake --build "$work" --target quorbel --parallel 2 >>"$work.log" 2>&1 \
    || { tail -n 30 "$work.log" >&2; fail "cannot build quorbel.exe with version $version"; }
rm -f "$work.log"
bash "$(dirname "$0")/exeresources.sh" "$work/quorbel.exe" "$work/$icon" "$version"
