#!/usr/bin/env bash
# Writes the source tarball of a commit, the whole tree as quorbel-VERSION/, as
# .tar.xz: the release's source and Debian's orig tarball alike. The same
# commit gives the same bytes, wherever and whenever it is made: git archive
# takes every time from the commit, every mode from git (tar.umask, not the
# caller's umask) and every line ending from the commit as it stands (whatever
# the caller's git is set to convert); xz runs single-threaded, whose output
# depends neither on the machine's cores nor on xz's default thread count
# (which Debian 13's xz changed), and writes no name or time of its own; the
# caller's XZ_OPT and XZ_DEFAULTS would add options of theirs.
# Usage: scripts/source-tarball.sh OUTPUT [COMMIT]   (COMMIT: HEAD if not given)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
output=${1:?usage: scripts/source-tarball.sh OUTPUT [COMMIT]}
commit=$(git -C "$root" rev-parse --verify "${2:-HEAD}^{commit}")
version=$(git -C "$root" show "$commit:cmake/Version.cmake" | sed -n 's/^set(QUORBEL_VERSION \([^ ]*\) .*/\1/p')
[ -n "$version" ] || { echo "cmake/Version.cmake of $commit names no QUORBEL_VERSION" >&2; exit 1; }

# Written beside the output and renamed when whole, so that a run that breaks
# off leaves no tarball that looks complete.
partial=$output.partial
trap 'rm -f "$partial"' EXIT
git -C "$root" -c tar.umask=0022 -c core.autocrlf=false -c core.eol=lf \
    archive --format=tar --prefix="quorbel-$version/" "$commit" \
    | env -u XZ_DEFAULTS -u XZ_OPT xz --threads=1 -6 --check=crc64 >"$partial"
mv "$partial" "$output"
trap - EXIT
