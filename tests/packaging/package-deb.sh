#!/usr/bin/env bash
# Builds the Debian package from the source tree with debhelper, as the
# school's repository and CI take it, into WORK-DIR/package, and checks its
# fields. The suite has run: the build leaves out the package's own tests.
# Usage: package-deb.sh SOURCE-DIR WORK-DIR VERSION
set -uo pipefail
source "$(dirname "$0")/common.sh"
source_dir=$(realpath "${1:?source dir}")
work_dir "${2:?work dir}" package
version=${3:?version}
packages=$work/package
arch=$(deb_architecture)
# The package's own log is where build-deb.sh leaves it.
log=$packages/build.log
deb=$("$scripts/build-deb.sh" "$source_dir" "$packages" --arch "$arch") || fail "build-deb.sh failed"
# The Debian version is the program's with the package's own revision.
debian_version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version) || fail "cannot read debian/changelog"
[ "${debian_version%-*}" = "$version" ] || fail "debian/changelog names $debian_version for version $version"
[ "$(basename "$deb")" = "quorbel_${debian_version}_$arch.deb" ] \
    || fail "the package is $(basename "$deb"), not quorbel_${debian_version}_$arch.deb"
fields=$(dpkg-deb -f "$deb" Package Section Maintainer Depends)
for expected in 'Package: quorbel' 'Section: non-free/education' 'Maintainer: das Quorbel-Team <kontakt@quorbel.example>'; do
    grep -qxF "$expected" <<<"$fields" || fail "the package lacks '$expected': $fields"
done
for dependency in libqt6widgets6 libc6 'fonts-liberation (>= 1:2) | fonts-liberation2' \
    'fonts-liberation-sans-narrow | fonts-liberation (<< 1:2)'; do
    grep -qF "$dependency" <<<"$fields" || fail "the package does not depend on $dependency: $fields"
done
echo "ok: debhelper made $(basename "$deb"), Depends: $(dpkg-deb -f "$deb" Depends)"
