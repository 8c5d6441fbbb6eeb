#!/usr/bin/env bash
# The source tarball of a commit is the same bytes whoever makes it: once as
# this machine is set up, once by a caller whose git and xz are set to change
# what they write (tar.umask, core.autocrlf, XZ_OPT, XZ_DEFAULTS), under
# another umask, time zone and locale. Skipped outside a git work tree (in the
# unpacked source tarball, in a Debian build).
# Usage: sourcetarball.sh SOURCE-DIR WORK-DIR
set -uo pipefail

source_dir=${1:?source dir}
work=${2:?work dir}

source "$(dirname "$0")/../lib/fail.sh"
source "$(dirname "$0")/../lib/scratch.sh"

git -C "$source_dir" rev-parse --verify --quiet HEAD >/dev/null 2>&1 || skip "$source_dir is not a git work tree"
fresh_folder "$work" || exit 1
mkdir -p "$work/home"
cat >"$work/home/.gitconfig" <<'CONFIG'
[tar]
	umask = 0077
[core]
	autocrlf = true
CONFIG

"$source_dir/scripts/source-tarball.sh" "$work/plain.tar.xz" HEAD || fail "source-tarball.sh failed"
(
    umask 0077
    export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XZ_OPT='-9e --block-size=65536' XZ_DEFAULTS=-T0 \
        TZ=Pacific/Kiritimati LC_ALL=C.UTF-8
    "$source_dir/scripts/source-tarball.sh" "$work/other.tar.xz" HEAD
) || fail "source-tarball.sh failed for the other caller"
cmp "$work/plain.tar.xz" "$work/other.tar.xz" || fail "the same commit gave two source tarballs"
echo "ok: the same $(stat -c %s "$work/plain.tar.xz") bytes for both callers"
