#!/usr/bin/env bash
# The setup program and the MSI of another version, made from the same tree in
# a build folder of its own, for the upgrade tests to install over (or under)
# the build's own. It ships only the regular Liberation fonts, not the bold
# ones, so that it lacks files that the build's own packages have, as a later
# version that drops a file does.
# Usage: otherpackages.sh SOURCE-DIR WORK-DIR VERSION FONT-FILES CMAKE-ARGUMENT...
#   FONT-FILES: the build's font files, separated by ":".
set -uo pipefail

source_dir=${1:?source dir}
work=${2:?work dir}
version=${3:?version}
fonts=${4:?font files}
shift 4

source "$(dirname "$0")/../lib/fail.sh"
source "$(dirname "$0")/../lib/scratch.sh"

regular=$(tr ':' '\n' <<<"$fonts" | grep -v -i 'bold' | paste -sd';')
[ -n "$regular" ] && [ "$regular" != "${fonts//:/;}" ] || fail "no bold font among $fonts to leave out"
fresh_folder "$work" || exit 1
mkdir -p "$work"
log=$work/build.log
cmake -S "$source_dir" -B "$work" "$@" -DQUORBEL_VERSION="$version" -DBUILD_TESTING=OFF \
    -DQUORBEL_FONT_FILES="$regular" >"$log" 2>&1 \
    || { tail -n 30 "$log" >&2; fail "cannot configure with version $version"; }
cmake --build "$work" --parallel "$(nproc)" >>"$log" 2>&1 \
    || { tail -n 30 "$log" >&2; fail "cannot build version $version"; }
(cd "$work" && cpack -G NSIS && cpack -G External) >>"$log" 2>&1 \
    || { tail -n 30 "$log" >&2; fail "cpack could not make the packages of version $version"; }
package=$(sed -n 's/^QUORBEL_WINDOWS_PACKAGE:INTERNAL=//p' "$work/CMakeCache.txt")
for file in "$work/$package.exe" "$work/$package.msi"; do
    [ -f "$file" ] || fail "no $file"
    echo "ok: made $(basename "$file")"
done
