#!/usr/bin/env bash
# Makes Debian's source package of Quorbel from the commit checked out: the
# orig tarball is `git archive` of HEAD, the whole tree, which is also the
# release's source tarball, and debian/ comes from HEAD too, so what is not
# committed is not in it. The source package goes to
# build-debian/source/, or with --build to build-debian/CODENAME/ beside what
# the build leaves; licensecheck must find no licence in the tree that
# debian/copyright does not give.
# With --build 12|13 it then builds the binary packages in a Debian of that
# release made from nothing, with nothing installed there but build-essential
# and the Build-Depends, as an ordinary user; runs that release's lintian
# --pedantic on the source and the binary packages, and the autopkgtest on the
# installed packages there. Needs root for that, and Debian's mirror.
# With --arch arm64 as well, it cross-builds the arm64 package there instead
# (dpkg-buildpackage -a arm64, with the cross compiler and the arm64
# Build-Depends), without the tests, which cannot run, and so without the
# autopkgtest; lintian still reads what is built. The results go to
# build-debian/CODENAME-arm64/.
# Usage: scripts/debian-source.sh [--build 12|13|CODENAME [--arch arm64]] [--keep]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
release= keep= arch=
usage="usage: scripts/debian-source.sh [--build 12|13|CODENAME [--arch arm64]] [--keep]"
while [ $# -gt 0 ]; do
    case $1 in
    --build) release=${2:?--build needs 12, 13 or a codename}; shift 2 ;;
    --arch)
        arch=${2:?--arch needs arm64}
        [ "$arch" = arm64 ] || { echo "--arch: only arm64 is known" >&2; exit 2; }
        shift 2
        ;;
    --keep) keep=yes; shift ;;
    *) echo "$usage" >&2; exit 2 ;;
    esac
done
[ -z "$arch" ] || [ -n "$release" ] || { echo "$usage" >&2; exit 2; }
source "$root/scripts/chroot.sh"
# Checked before anything: the codename names the folder of results, which is
# removed and made again.
suite=
[ -z "$release" ] || suite=$(debian_suite "$release") || exit 2

source "$root/scripts/packages.sh"
# Half the machine: the two releases may build at once.
jobs=$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))
install_missing dpkg-dev licensecheck git

out=$root/build-debian
mkdir -p "$out"

# The changelog names the upstream version by hand; the build takes it from
# cmake/Version.cmake. They must agree, or the package would carry a program of
# another version than its own.
# Both are read from HEAD, which the package is made of.
version=$(git -C "$root" show HEAD:debian/changelog | dpkg-parsechangelog -l - -S Version)
upstream=${version%-*}
cmake_version=$(git -C "$root" show HEAD:cmake/Version.cmake | sed -n 's/^set(QUORBEL_VERSION \([^ ]*\) .*/\1/p')
if [ "$upstream" != "$cmake_version" ]; then
    echo "debian/changelog says $upstream, cmake/Version.cmake says QUORBEL_VERSION $cmake_version" >&2
    exit 1
fi
if [ -n "$(git -C "$root" status --porcelain -- debian cmake/Version.cmake)" ]; then
    echo "note: debian/ or cmake/Version.cmake has changes that are not committed; the package is made of HEAD" >&2
fi

echo "== The source package quorbel $version, from $(git -C "$root" rev-parse --short HEAD)"
# Made in a folder of its own and moved into place when whole, as runs for
# both releases may start at once.
source_dir=$(mktemp -d "$out/source.XXXXXX")
orig=$source_dir/quorbel_$upstream.orig.tar.xz
# The release's source tarball, the same bytes each time it is made of HEAD.
"$root/scripts/source-tarball.sh" "$orig" HEAD
tar -xf "$orig" -C "$source_dir"

# Every file of the tree is ours, without a licence header of its own: under
# the makers' terms, or FSFAP for the metainfo, which says so inside. A file
# that licensecheck finds under a licence (one taken from elsewhere, say) needs
# a paragraph of its own in debian/copyright first, which holds the licences'
# texts and so is not asked.
echo "== licensecheck over the tree"
others=$(cd "$source_dir/quorbel-$upstream" && licensecheck --machine --recursive --check='.*' . \
    | awk -F '\t' '$2 != "UNKNOWN" && $1 != "./debian/copyright"')
if [ -n "$others" ]; then
    echo "licensecheck finds licences that debian/copyright does not give:" >&2
    echo "$others" >&2
    exit 1
fi
echo "licensecheck finds no licence header in the tree that debian/copyright does not give"

(cd "$source_dir" && dpkg-source --build "quorbel-$upstream" >/dev/null)
rm -rf "${source_dir:?}/quorbel-$upstream"
dsc=quorbel_$version.dsc
chmod 755 "$source_dir"
if [ -n "$release" ]; then
    results=$out/$suite${arch:+-$arch}
    rm -rf "$results"
    mv "$source_dir" "$results"
    source_dir=$results
else
    rm -rf "$out/source"
    mv "$source_dir" "$out/source"
    source_dir=$out/source
fi
echo "The source package is in $source_dir:"
ls "$source_dir"

[ -n "$release" ] || exit 0

[ "$(id -u)" -eq 0 ] || { echo "--build needs root, for mmdebstrap and chroot" >&2; exit 2; }
install_missing mmdebstrap
mirror=$(debian_mirror)

chroot_work "quorbel-debsrc-$suite${arch:+-$arch}" "$keep"

# in_debian [NAME=VALUE]... COMMAND [ARGUMENT]...: as root in the chroot's
# /build, with no environment but what is given, no standard input, and
# /proc, /sys, /dev and /run mounted for this command alone.
in_debian() {
    in_mounted_chroot "$chroot_dir" --chdir=/build LANG=C.UTF-8 "$@" </dev/null
}
# as_builder COMMAND [ARGUMENT]...: the same as the user builder, who owns
# /build: the package says it needs no root to build, so it gets none.
as_builder() {
    in_debian runuser -u builder -- env HOME=/home/builder "$@"
}

echo "== Debian $suite from nothing, from $mirror, with build-essential alone"
start=$SECONDS
# The buildd variant is what Debian's own build daemons start from:
# essential, apt and build-essential.
make_chroot "$suite" "$chroot_dir" "$mirror" --variant=buildd
echo "Debian $suite made in $((SECONDS - start)) s"
mkdir -p "$chroot_dir/build"
cp "$source_dir"/* "$chroot_dir/build/"
# passwd, which has useradd, is no build-essential: the user is written in by hand.
echo 'builder:x:1000:1000::/home/builder:/bin/sh' >>"$chroot_dir/etc/passwd"
echo 'builder:x:1000:' >>"$chroot_dir/etc/group"
mkdir -p "$chroot_dir/home/builder"
chown -R 1000:1000 "$chroot_dir/home/builder" "$chroot_dir/build"

# A cross build names the architecture it builds for, and leaves out the
# tests and what they alone need.
echo "== Its Build-Depends, and nothing else${arch:+, for $arch with the cross compiler}"
in_debian dpkg-query -W -f '${Package}\n' | sort >"$results/packages-before.txt"
[ -z "$arch" ] || in_debian dpkg --add-architecture "$arch"
in_debian apt-get update -q
if [ -n "$arch" ]; then
    in_debian DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "crossbuild-essential-$arch"
fi
in_debian DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q --no-install-recommends \
    ${arch:+--host-architecture "$arch" --build-profiles cross,nocheck} "./$dsc"
in_debian dpkg-query -W -f '${Package} ${Version}\n' | sort >"$results/packages-build.txt"
echo "$(wc -l <"$results/packages-before.txt") packages in the Debian made, $(wc -l <"$results/packages-build.txt") with the Build-Depends"

echo "== dpkg-buildpackage${arch:+ -a $arch, without the tests}, as the user builder"
start=$SECONDS
as_builder dpkg-source --extract "$dsc" src >/dev/null
status=0
in_mounted_chroot "$chroot_dir" --chdir=/build/src LANG=C.UTF-8 runuser -u builder -- \
    env HOME=/home/builder DEB_BUILD_OPTIONS="parallel=$jobs${arch:+ nocheck}" \
    dpkg-buildpackage ${arch:+--host-arch="$arch" --build-profiles=cross,nocheck} --build=any,all -us -uc \
    </dev/null >"$results/build.log" 2>&1 || status=$?
if [ "$status" != 0 ]; then
    tail -n 80 "$results/build.log" >&2
    echo "dpkg-buildpackage failed in Debian $suite; the whole log is $results/build.log" >&2
    exit 1
fi
echo "Built in $((SECONDS - start)) s; the log is $results/build.log"
grep -E '^(Total Test time|[0-9]+% tests passed)' "$results/build.log" || true
cp "$chroot_dir"/build/*.deb "$chroot_dir"/build/*.changes "$chroot_dir"/build/*.buildinfo "$results/"
changes=$(cd "$chroot_dir/build" && ls quorbel_*.changes)

# pedantic_lintian FILE...: that release's lintian --pedantic on the source or
# binary packages FILE names, as the builder; ends the script on any error or
# warning. Debian 12's lintian counts a warning it was told to override towards
# --fail-on when it shows the overrides, so the verdict is read from its lines.
pedantic_lintian() {
    local status=0 lintian_version
    in_debian DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends lintian >/dev/null
    lintian_version=$(in_debian dpkg-query -W -f '${Version}' lintian)
    as_builder lintian --pedantic --display-info --show-overrides --fail-on none "$@" \
        >"$results/lintian.txt" 2>&1 || status=$?
    echo "lintian $lintian_version says (with the overrides it applied, marked O):"
    cat "$results/lintian.txt"
    [ "$status" = 0 ] || { echo "lintian failed with status $status" >&2; exit 1; }
    if grep -q '^[EW]: ' "$results/lintian.txt"; then
        echo "lintian finds errors or warnings" >&2
        exit 1
    fi
}

if [ -n "$arch" ]; then
    deb=$results/quorbel_${version}_$arch.deb
    [ -f "$deb" ] && [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] \
        || { echo "the cross build made no $arch package" >&2; exit 1; }
    pedantic_lintian "$changes"
    echo "Debian $suite: the $arch package cross-built from the source package with its Build-Depends alone, and lintian --pedantic finds no error or warning"
    exit 0
fi

# The same build installed by CMake, as a user installs it: the package must
# hold the same files with the same modes, and besides them only what every
# Debian package has.
echo "== The package's files against those that cmake --install puts in place from the same build"
# cmake --install makes its folders with the caller's umask (under 0077,
# drwx------), while dh_fixperms sets the package's: the install is made as
# with the usual umask.
triplet=$(in_debian dpkg-architecture -q DEB_HOST_GNU_TYPE)
(umask 0022 && as_builder env DESTDIR=/build/cmake-install cmake --install "src/obj-$triplet" --prefix /usr --strip) \
    >"$results/cmake-install.log" 2>&1 || { cat "$results/cmake-install.log" >&2; exit 1; }
# tree_files: each file's mode and path, as dpkg-deb --contents shows them.
tree_files() {
    (cd "$chroot_dir/build/cmake-install" && find . -mindepth 1 \( -type d -printf '%M %P/\n' \) -o -printf '%M %P\n') \
        | sed 's|^\([^ ]*\) |\1 /|' | sort
}
# package_files DEB: each file's mode and path, but for the root folder.
package_files() {
    dpkg-deb --contents "$1" | awk '$6 != "./" { print $1, substr($6, 2) }' | sort
}
tree_files >"$results/files-cmake-install.txt"
package_files "$results/quorbel_${version}_$(in_debian dpkg --print-architecture).deb" \
    | grep -v -e ' /usr/share/doc/quorbel/changelog\.Debian\.gz$' -e ' /usr/share/lintian/' >"$results/files-debian.txt"
if ! diff -u "$results/files-cmake-install.txt" "$results/files-debian.txt"; then
    echo "Debian's package and the install from the same build differ in the files above" >&2
    exit 1
fi
echo "Both hold the same $(wc -l <"$results/files-debian.txt") files and folders"

echo "== lintian --pedantic of Debian $suite, on the source and on each binary package"
pedantic_lintian "$dsc" "$changes"

echo "== autopkgtest on the installed packages, in the same Debian"
in_debian DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends autopkgtest >/dev/null
status=0
debs=()
for deb in "$results"/quorbel_*.deb; do
    debs+=("./$(basename "$deb")")
done
in_debian autopkgtest --output-dir /build/autopkgtest "./$dsc" "${debs[@]}" -- null \
    >"$results/autopkgtest.log" 2>&1 || status=$?
tail -n 5 "$results/autopkgtest.log"
if [ "$status" != 0 ]; then
    cat "$results/autopkgtest.log" >&2
    echo "autopkgtest failed with status $status" >&2
    exit 1
fi
cp "$chroot_dir/build/autopkgtest/summary" "$results/autopkgtest-summary.txt"
echo "Debian $suite: built from the source package with its Build-Depends alone, lintian --pedantic finds no error or warning, and the autopkgtest passes"
