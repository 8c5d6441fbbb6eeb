#!/usr/bin/env bash
# Builds the files of a release twice from the commit checked out and compares
# them byte for byte: the second build runs in another folder, a year and a
# week later, in a time zone 26 hours away, under another umask and locale.
# Where two files differ, diffoscope writes what differs beside them.
#   --deb      the binary packages, built by reprotest from debian/ without
#              the tests (dpkg-buildpackage -b)
#   --source   the source package (scripts/debian-source.sh): the source
#              tarball of the release, which is Debian's orig tarball, the
#              debian/ tarball and the .dsc
#   --windows  the zip, the setup program and the MSI (scripts/windows.sh)
#   --release  every file of dist/VERSION/ and its SHA256SUMS, made twice by
#              scripts/release.sh (unsigned), the second time in a path with a
#              blank and an umlaut; needs root, as the release does
# Without an option, the first three. Each says how long it took. The results,
# and diffoscope's reports, stay in build-reproducible/.
# Usage: scripts/reproducible.sh [--deb] [--source] [--windows] [--release]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: scripts/reproducible.sh [--deb] [--source] [--windows] [--release]"
modes=()
for option in "$@"; do
    case $option in
    --deb | --source | --windows | --release) modes+=("${option#--}") ;;
    *) echo "$usage" >&2; exit 2 ;;
    esac
done
[ ${#modes[@]} -gt 0 ] || modes=(deb source windows)

source "$root/scripts/packages.sh"
# reprotest varies the time with faketime and the locale among locales-all's.
install_missing git reprotest diffoscope-minimal faketime locales-all

out=$root/build-reproducible
commit=$(git -C "$root" rev-parse HEAD)
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
    echo "note: the tree has changes that are not committed; both builds are made of HEAD, $commit" >&2
fi

# The two builds' surroundings: the second differs from the first in each.
first_env=(TZ=Etc/GMT+12 LC_ALL=C.UTF-8 LANG=C.UTF-8)
second_env=(TZ=Pacific/Kiritimati LC_ALL=fr_FR.UTF-8 LANG=fr_FR.UTF-8)
first_umask=0022
second_umask=0077
# faketime's clock for the second build; file times as they are, so that a
# build tool that compares them sees the truth.
second_clock=(env NO_FAKE_STAT=1 faketime -f +373d)

# checkout FOLDER: HEAD checked out into FOLDER, a clone of its own.
checkout() {
    rm -rf "$1"
    mkdir -p "$(dirname "$1")"
    git clone --quiet --shared --no-checkout "$root" "$1"
    git -C "$1" -c advice.detachedHead=false checkout --quiet --detach "$commit"
}

# compare FIRST SECOND FILE...: each FILE of the folder FIRST against the same
# in SECOND; diffoscope's report of any that differ goes to FIRST/../FILE.diff.
compare() {
    local first=$1 second=$2 file report differ=0
    shift 2
    for file in "$@"; do
        report=$(dirname "$first")/$file.diff
        if [ ! -f "$first/$file" ] || [ ! -f "$second/$file" ]; then
            echo "$file: not made by both builds" >&2
            differ=1
        elif cmp --quiet "$first/$file" "$second/$file"; then
            echo "same bytes: $file ($(stat -c %s "$first/$file") bytes, sha256 $(sha256sum <"$first/$file" | cut -c1-16)…)"
        else
            echo "DIFFERENT: $file; diffoscope's report: $report" >&2
            mkdir -p "$(dirname "$report")"
            diffoscope --text "$report" "$first/$file" "$second/$file" >/dev/null || true
            differ=1
        fi
    done
    return "$differ"
}

# The binary packages: reprotest makes both builds itself, the second with
# all its variations but another user, which needs an account set up for it;
# and the folders listed in another order only where FUSE is there for
# disorderfs.
check_deb() {
    local work=$out/deb jobs variations=+all,-user_group
    jobs=$(nproc)
    if [ -c /dev/fuse ]; then
        install_missing disorderfs
    else
        variations+=,-fileordering
        echo "no /dev/fuse: without reprotest's fileordering"
    fi
    echo "reprotest --variations=$variations"
    rm -rf "$work"
    mkdir -p "$work"
    checkout "$work/quorbel"
    # The packages that the build needs, without those of the tests.
    if ! (cd "$work/quorbel" && dpkg-checkbuilddeps -Pnocheck 2>/dev/null); then
        apt_update
        apt_get build-dep -y -q --no-install-recommends -Pnocheck "$work/quorbel"
    fi
    # Both builds run below a path with an umlaut, for which dpkg-buildflags
    # passes no -ffile-prefix-map of its own: then only the project's map keeps
    # the build path out of every object, and one that misses it differs.
    # reprotest's protocol takes no blank in a path.
    mkdir -p "$work/längerer-Pfad"
    (cd "$work" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" TMPDIR="$work/längerer-Pfad" \
        reprotest --min-cpus "$jobs" \
            --variations="$variations" \
            --store-dir "$work/results" \
            -c 'dpkg-buildpackage -b --no-sign' quorbel '../*.deb' -- null) >"$work/reprotest.log" 2>&1 \
        || { tail -n 60 "$work/reprotest.log" >&2; echo "reprotest: the two builds differ; the log is $work/reprotest.log" >&2; return 1; }
    grep -E '^(Reproduction successful|=======)|\.deb' "$work/reprotest.log" | tail -n 8 || true
}

# The source package, made by debian-source.sh in each of two clones.
check_source() {
    local work=$out/source files
    rm -rf "$work"
    checkout "$work/first/quorbel"
    checkout "$work/second-build/elsewhere/quorbel"
    (cd "$work/first/quorbel" && umask "$first_umask" && env "${first_env[@]}" scripts/debian-source.sh) \
        >"$work/first.log" 2>&1 || { cat "$work/first.log" >&2; return 1; }
    (cd "$work/second-build/elsewhere/quorbel" && umask "$second_umask" \
        && env "${second_env[@]}" "${second_clock[@]}" scripts/debian-source.sh) \
        >"$work/second.log" 2>&1 || { cat "$work/second.log" >&2; return 1; }
    mapfile -t files < <(cd "$work/first/quorbel/build-debian/source" && ls)
    compare "$work/first/quorbel/build-debian/source" "$work/second-build/elsewhere/quorbel/build-debian/source" \
        "${files[@]}"
}

# The Windows files, each build with its own build for this machine (whose
# generator draws the pictures) and the Qt for Windows of the shared cache.
check_windows() {
    local work=$out/windows package
    rm -rf "$work"
    checkout "$work/first/quorbel"
    checkout "$work/second-build/elsewhere/quorbel"
    (cd "$work/first/quorbel" && umask "$first_umask" && env "${first_env[@]}" scripts/windows.sh) \
        >"$work/first.log" 2>&1 || { tail -n 60 "$work/first.log" >&2; return 1; }
    (cd "$work/second-build/elsewhere/quorbel" && umask "$second_umask" \
        && env "${second_env[@]}" "${second_clock[@]}" scripts/windows.sh) \
        >"$work/second.log" 2>&1 || { tail -n 60 "$work/second.log" >&2; return 1; }
    package=$(sed -n 's/^QUORBEL_WINDOWS_PACKAGE:INTERNAL=//p' "$work/first/quorbel/build-windows/CMakeCache.txt")
    compare "$work/first/quorbel/build-windows" "$work/second-build/elsewhere/quorbel/build-windows" \
        "$package.zip" "$package.exe" "$package.msi"
}

source "$root/scripts/timed-step.sh"
# The whole release, made twice by release.sh, each time in a full clone of
# its own: release.sh clones its tree again into Debians made from nothing,
# which could not follow a shared clone's objects. The second runs in a path
# with a blank and an umlaut (for which dpkg-buildflags passes no prefix map
# of its own). Both run unsigned: a signature holds the time it was made, and
# it signs SHA256SUMS, which is compared. Every file either made is compared,
# SHA256SUMS among them; the .buildinfo records beside them are not.
check_release() {
    local work=$out/release first second clone version files
    [ "$(id -u)" -eq 0 ] || { echo "--release needs root, as scripts/release.sh does" >&2; return 1; }
    first=$work/first/quorbel
    second="$work/second build/längerer Pfad/quorbel"
    rm -rf "$work"
    mkdir -p "$(dirname "$first")" "$(dirname "$second")"
    for clone in "$first" "$second"; do
        git clone --quiet --no-checkout "$root" "$clone" \
            && git -C "$clone" -c advice.detachedHead=false checkout --quiet --detach "$commit" || return 1
    done
    version=$(cmake -P "$first/cmake/Version.cmake" | sed -n 's/^QUORBEL_VERSION=//p')
    echo "Quorbel $version made twice; the logs are $work/first.log and $work/second.log"
    (cd "$first" && umask "$first_umask" && env "${first_env[@]}" scripts/release.sh "$version") \
        >"$work/first.log" 2>&1 || { tail -n 60 "$work/first.log" >&2; return 1; }
    grep '^== ' "$work/first.log" | sed 's/^/first: /'
    (cd "$second" && umask "$second_umask" && env "${second_env[@]}" scripts/release.sh "$version") \
        >"$work/second.log" 2>&1 || { tail -n 60 "$work/second.log" >&2; return 1; }
    grep '^== ' "$work/second.log" | sed 's/^/second: /'
    # %P is each file's path below the folder it was found in.
    mapfile -t files < <(find "$first/dist/$version" "$second/dist/$version" -type f -printf '%P\n' | LC_ALL=C sort -u)
    compare "$first/dist/$version" "$second/dist/$version" "${files[@]}"
}

failed=()
for mode in "${modes[@]}"; do
    timed_step "$mode: two builds, compared" "check_$mode" || failed+=("$mode")
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED: ${failed[*]}" >&2
    exit 1
fi
