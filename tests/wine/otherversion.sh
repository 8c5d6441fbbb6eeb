#!/usr/bin/env bash
# The version reaches quorbel.exe and the zip's name from the one place it is
# set: the program configured with another version, in a build folder of its
# own, its resources read back as for the build itself, and its zip made.
# Usage: otherversion.sh SOURCE-DIR WORK-DIR VERSION ICON CMAKE-ARGUMENT...
#   ICON is the icon file's path below the build folder.
set -uo pipefail

source_dir=${1:?source dir}
work=${2:?work dir}
version=${3:?version}
icon=${4:?icon file below the build folder}
shift 4

source "$(dirname "$0")/../lib/fail.sh"
source "$(dirname "$0")/../lib/scratch.sh"

fresh_folder "$work" || exit 1
trap 'rm -rf "$work"' EXIT
# Only the program: its tests and packages are those of the build itself.
cmake -S "$source_dir" -B "$work" "$@" -DQUORBEL_VERSION="$version" -DBUILD_TESTING=OFF >"$work.log" 2>&1 \
    || { tail -n 30 "$work.log" >&2; fail "cannot configure with version $version"; }
cmake --build "$work" --target quorbel --parallel 2 >>"$work.log" 2>&1 \
    || { tail -n 30 "$work.log" >&2; fail "cannot build quorbel.exe with version $version"; }
bash "$(dirname "$0")/exeresources.sh" "$work/quorbel.exe" "$work/$icon" "$version" || exit 1
# The setup program takes the same name from CPack; makensis would add a minute.
cpack -G ZIP --config "$work/CPackConfig.cmake" -B "$work/package" >>"$work.log" 2>&1 \
    || { tail -n 30 "$work.log" >&2; fail "cpack cannot make the zip of version $version"; }
# A build on a Qt before 6.8 marks its files as for testing only.
package=$(sed -n 's/^QUORBEL_WINDOWS_PACKAGE:INTERNAL=//p' "$work/CMakeCache.txt")
case $package in
quorbel-$version-windows-x64 | quorbel-$version-windows-x64-qt*-test) ;;
*) fail "the packages of version $version are named '$package'" ;;
esac
zip=$work/package/$package.zip
[ -f "$zip" ] || fail "cpack made no $(basename "$zip"): $(ls "$work/package")"
rm -f "$work.log"
echo "ok: the zip of version $version is $(basename "$zip")"
