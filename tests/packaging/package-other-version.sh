#!/usr/bin/env bash
# The Debian package of another, higher version, made by debhelper from the
# same tree with that version and release day, into WORK-DIR: the package that
# version_everywhere reads and that the school's laptops upgrade to.
# Usage: package-other-version.sh SOURCE-DIR WORK-DIR VERSION DAY
set -uo pipefail
source "$(dirname "$0")/common.sh"
source_dir=$(realpath "${1:?source dir}")
version=${3:?version}
day=${4:?release day}
work_dir "${2:?work dir}" package
arch=$(deb_architecture)
deb=$("$scripts/build-deb.sh" "$source_dir" "$work" --arch "$arch" --version "$version" --date "$day" 2>>"$log") \
    || { log=$work/build.log; fail "build-deb.sh failed"; }
[ "$(basename "$deb")" = "quorbel_${version}-1_$arch.deb" ] || fail "build-deb.sh made $(basename "$deb")"
echo "ok: debhelper made $(basename "$deb")"
