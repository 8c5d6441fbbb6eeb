#!/usr/bin/env bash
# Builds Quorbel's Debian packages with debhelper from a copy of a tree, as
# Debian builds them from debian/: the one way a .deb is made here, for the
# install tests, the school's repository, piuparts, arm64 and CI.
# The copy is the working tree (what git would commit: tracked and untracked
# files, not the ignored build folders), or with --committed its HEAD.
# --version V [--date YYYY-MM-DD] builds another version from the same tree:
# the copy's cmake/Version.cmake names it, and debian/changelog gets an entry
# V-1 of that day before the others.
# --arch ARCH builds for another architecture (dpkg-buildpackage -a), with the
# cross toolchain debian/rules names for it.
# --check runs the package's own tests in the build; without it the build
# leaves them out (DEB_BUILD_OPTIONS=nocheck), for callers whose suite ran.
# OUT gets the .deb files, the .changes and .buildinfo, and build.log; the
# path of the quorbel package is the one line printed on standard output.
# OUT may hold other files: the build runs in OUT/build-deb-work, and the
# script removes only what it wrote itself, which OUT/build-deb.files lists
# (a later build into the same OUT replaces them). A file of another's at one
# of those names is refused, not overwritten.
# Usage: scripts/build-deb.sh SOURCE OUT [--arch ARCH] [--version V [--date D]] [--committed] [--check]
set -euo pipefail

usage="usage: scripts/build-deb.sh SOURCE OUT [--arch ARCH] [--version V [--date YYYY-MM-DD]] [--committed] [--check]"
source_dir=$(realpath "${1:?$usage}")
out=${2:?$usage}
shift 2
arch= version= date= committed= check=
while [ $# -gt 0 ]; do
    case $1 in
    --arch) arch=${2:?--arch needs an architecture}; shift 2 ;;
    --version) version=${2:?--version needs a version}; shift 2 ;;
    --date) date=${2:?--date needs a day}; shift 2 ;;
    --committed) committed=yes; shift ;;
    --check) check=yes; shift ;;
    *) echo "$usage" >&2; exit 2 ;;
    esac
done
[ -z "$date" ] || [ -n "$version" ] || { echo "--date goes with --version" >&2; exit 2; }

mkdir -p "$out"
out=$(realpath "$out")
[ -d "$source_dir" ] || { echo "build-deb.sh: $source_dir is no folder" >&2; exit 2; }
case $source_dir/ in
"$out"/*) echo "build-deb.sh: OUT $out holds SOURCE $source_dir; it must lie elsewhere" >&2; exit 2 ;;
esac
log=$out/build.log
manifest=$out/build-deb.files
work=$out/build-deb-work
# What an earlier build wrote into OUT: plain names, nothing else is trusted.
earlier=()
if [ -f "$manifest" ]; then
    mapfile -t earlier < <(grep -E '^[A-Za-z0-9][A-Za-z0-9._+~-]*$' "$manifest" || true)
fi
# ours NAME: whether NAME in OUT is absent or was written by an earlier build.
ours() {
    local name
    [ -e "$out/$1" ] || [ -L "$out/$1" ] || return 0
    for name in "${earlier[@]}"; do
        [ "$name" != "$1" ] || return 0
    done
    return 1
}
for name in build-deb.files build.log build-deb-work; do
    ours "$name" || { echo "build-deb.sh: $out/$name is not from an earlier build-deb.sh; it is left as it is, and nothing is built" >&2; exit 1; }
done
# Listed before anything is made, so that a run cut short is cleaned up by
# the next one.
written=(build-deb.files build.log build-deb-work)
for name in "${earlier[@]}"; do
    case " ${written[*]} " in *" $name "*) ;; *) written+=("$name") ;; esac
done
printf '%s\n' "${written[@]}" >"$manifest"
: >"$log"
say_log() {
    echo "build-deb.sh: $1; the log is $log:" >&2
    tail -n 40 "$log" >&2
}

# The copy lies at the same place for every build into OUT, so that a second
# build sees the same paths; it goes when the script ends, as it started.
copy=$work/quorbel
rm -rf "$work"
trap 'rm -rf "$work"' EXIT
mkdir -p "$copy"
# The tree may belong to another user than the one who builds.
git=(git -c safe.directory='*' -C "$source_dir")
if [ -n "$committed" ]; then
    "${git[@]}" archive --format=tar HEAD | tar -x -C "$copy"
elif "${git[@]}" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # A file deleted but not yet committed is left out, as a commit would.
    (cd "$source_dir" && "${git[@]}" ls-files -z --cached --others --exclude-standard \
        | while IFS= read -r -d '' name; do
            if [ -e "$name" ] || [ -L "$name" ]; then printf '%s\0' "$name"; fi
        done \
        | tar --null --no-recursion -T - -cf -) | tar -x -C "$copy"
else
    tar -C "$source_dir" --exclude=./build --exclude='./build-*' -cf - . | tar -x -C "$copy"
fi
[ -f "$copy/debian/control" ] || { echo "build-deb.sh: $source_dir has no debian/" >&2; exit 1; }

if [ -n "$version" ]; then
    [ -n "$date" ] || date=$(cd "$copy" && eval "$(cmake -P cmake/Version.cmake)" && echo "$QUORBEL_RELEASE_DATE")
    # Version.cmake refuses a version or a day that the packages cannot carry.
    settings=$(cmake -DQUORBEL_VERSION="$version" -DQUORBEL_RELEASE_DATE="$date" -P "$copy/cmake/Version.cmake") \
        || exit 1
    eval "$settings"
    sed -i -e "s/^set(QUORBEL_VERSION [^ ]* /set(QUORBEL_VERSION $version /" \
        -e "s/^set(QUORBEL_RELEASE_DATE [^ ]* /set(QUORBEL_RELEASE_DATE $date /" "$copy/cmake/Version.cmake"
    maintainer=$(sed -n 's/^Maintainer: //p' "$copy/debian/control")
    {
        printf 'quorbel (%s-1) unstable; urgency=medium\n\n  * Version %s, built from the same tree.\n\n' \
            "$version" "$version"
        printf ' -- %s  %s\n\n' "$maintainer" "$QUORBEL_RELEASE_DATE_RFC2822"
        cat "$copy/debian/changelog"
    } >"$copy/debian/changelog.new"
    mv "$copy/debian/changelog.new" "$copy/debian/changelog"
fi

options="parallel=$(nproc)"
build_options=(-b --no-sign)
if [ -z "$check" ]; then
    options="nocheck $options"
    build_options+=(-Pnocheck)
fi
if [ -n "$arch" ] && [ "$arch" != "$(dpkg --print-architecture)" ]; then
    build_options+=(-a "$arch")
fi

(cd "$copy" && DEB_BUILD_OPTIONS=$options dpkg-buildpackage "${build_options[@]}") >>"$log" 2>&1 \
    || { say_log "dpkg-buildpackage failed"; exit 1; }
made=()
shopt -s nullglob
for file in "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo; do
    made+=("${file##*/}")
done
shopt -u nullglob
for name in "${made[@]}"; do
    ours "$name" || { echo "build-deb.sh: $out/$name is not from an earlier build-deb.sh; it is left as it is, and the build is not kept" >&2; exit 1; }
done
# The earlier build's packages give way to this one's, so that OUT holds one
# quorbel package.
for name in "${earlier[@]}"; do
    case $name in
    *.deb | *.changes | *.buildinfo) [ ! -f "$out/$name" ] || rm -f -- "$out/$name" ;;
    esac
done
printf '%s\n' build-deb.files build.log build-deb-work "${made[@]}" >"$manifest"
for name in "${made[@]}"; do
    mv -- "$work/$name" "$out/$name"
done
debs=()
for name in "${made[@]}"; do
    case $name in quorbel_*.deb) debs+=("$out/$name") ;; esac
done
[ ${#debs[@]} = 1 ] || { say_log "no one quorbel package: ${made[*]}"; exit 1; }
echo "${debs[0]}"
