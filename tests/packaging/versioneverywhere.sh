#!/usr/bin/env bash
# Every place that names the version takes it from the one the build is
# configured with: the tree configured with another version and release day,
# in a build folder of its own, its program asked for its version; and the
# Debian package made from the same tree with that version (by the test
# package_other_version) read.
# Usage: versioneverywhere.sh SOURCE-DIR WORK-DIR PACKAGE-DIR VERSION DAY CMAKE-ARGUMENT...
set -uo pipefail
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/../lib/scratch.sh"

source_dir=${1:?source dir}
work=${2:?work dir}
package_dir=${3:?the folder of the package of VERSION}
version=${4:?version}
day=${5:?release day}
shift 5
arch=$(deb_architecture)
# The manual page's date, in German as groff writes it: "5. M\(:arz 2027".
months=(Januar Februar 'M\(:arz' April Mai Juni Juli August September Oktober November Dezember)
man_date="$(date -u -d "$day" +%-d). ${months[$(( $(date -u -d "$day" +%-m) - 1 ))]} $(date -u -d "$day" +%Y)"

log=$work.log
# check WHAT GOT EXPECTED
check() {
    [ "$2" = "$3" ] || fail "$1 is '$2', not '$3'"
    echo "ok: $1 is $3"
}

fresh_folder "$work" || exit 1
trap 'rm -rf "$work" "$log"' EXIT
build=$work/build
# Unoptimised, and only what the program's version shows in.
cmake -S "$source_dir" -B "$build" "$@" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG= \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DQUORBEL_VERSION=$version -DQUORBEL_RELEASE_DATE=$day >"$log" 2>&1 \
    || fail "cannot configure with version $version of $day"
cmake --build "$build" --parallel 4 --target quorbel icon_set tst_version >>"$log" 2>&1 \
    || fail "cannot build with version $version"

# The program itself; ctest runs it as the suite does, under an emulator where there is one.
ctest --test-dir "$build" -R '^tst_version$' --output-on-failure >>"$log" 2>&1 \
    || fail "the program built with version $version does not report it"
echo "ok: the program reports version $version"

# What scripts read of a configured build, and of the tree with the same settings.
(
    unset QUORBEL_VERSION QUORBEL_RELEASE_DATE
    . "$build/version.sh" || exit 1
    check "the configured build's version.sh version" "${QUORBEL_VERSION:-}" $version
    check "the configured build's version.sh day" "${QUORBEL_RELEASE_DATE:-}" $day
) || exit 1
check "what cmake -P cmake/Version.cmake reads with the same settings" \
    "$(cmake -DQUORBEL_VERSION=$version -DQUORBEL_RELEASE_DATE=$day -P "$source_dir/cmake/Version.cmake")" \
    "$(cat "$build/version.sh")"

deb=$(the_package "$package_dir") || fail "no one package of $arch in $package_dir"
check "the package's file" "$(basename "$deb")" "quorbel_${version}-1_$arch.deb"
check "the package's version" "$(dpkg-deb -f "$deb" Version)" $version-1

unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked" || fail "dpkg-deb -x failed"
changelog=$work/changelog
zcat "$unpacked/usr/share/doc/quorbel/changelog.gz" >"$changelog" || fail "the package holds no changelog"
check "the changelog's newest version" "$(dpkg-parsechangelog -l "$changelog" -S Version)" $version
check "the changelog's newest date" "$(dpkg-parsechangelog -l "$changelog" -S Date)" "$(date -u -R -d $day)"
zcat "$unpacked/usr/share/doc/quorbel/changelog.Debian.gz" >"$changelog" || fail "the package holds no Debian changelog"
check "the Debian changelog's newest version" "$(dpkg-parsechangelog -l "$changelog" -S Version)" $version-1
check "the Debian changelog's newest date" "$(dpkg-parsechangelog -l "$changelog" -S Date)" "$(date -u -R -d $day)"

check "the manual page's title line" "$(zcat "$unpacked/usr/share/man/man1/quorbel.1.gz" | head -n 1)" \
    ".TH QUORBEL 1 \"$man_date\" \"Quorbel $version\" \"Lernprogramme\""

newest=$(python3 -c '
import sys, xml.etree.ElementTree as tree
release = tree.parse(sys.argv[1]).getroot().find("releases/release")
print(release.get("version"), release.get("date"))' "$unpacked/usr/share/metainfo/$app_id.metainfo.xml") \
    || fail "cannot read the metainfo's releases"
check "the metainfo's newest release" "$newest" "$version $day"
