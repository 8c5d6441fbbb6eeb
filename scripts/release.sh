#!/usr/bin/env bash
# Makes every file of a release of Quorbel in dist/VERSION/, from the commit
# checked out, which must be the whole tree and say VERSION:
# - quorbel-VERSION.tar.xz, the tree at that commit and nothing generated,
#   which is also Debian's orig tarball beside quorbel_VERSION-1.dsc and
#   quorbel_VERSION-1.debian.tar.xz;
# - debian-12/ and debian-13/: the binary packages for amd64 and arm64, each
#   built from that source package in a Debian of its release made from
#   nothing with only the Build-Depends (scripts/debian-source.sh; arm64
#   cross-built, without the tests);
# - the Windows zip, setup program and MSI, built with Qt 6.8 in a Debian 13
#   made from nothing (scripts/windows.sh), and qt-source-windows/, the source
#   of the Qt they carry and how it was configured;
# - release-notes.en.md from the changelog and release-notes.de.md from
#   data/release-notes/VERSION.de.md;
# - SHA256SUMS over every file and, with --key, SHA256SUMS.asc.
# Beside it, dist/VERSION.buildinfo/ keeps each Debian build's .buildinfo: a
# record of that build (its day and time, its parallel jobs), which differs
# from one run to the next, so no file of the release and not in SHA256SUMS.
# The key folder is a GnuPG home of mode 700, of the user who runs this,
# outside the tree and dist/ (their real paths, through links).
# Everything that takes no time is checked first: --check stops there and
# needs no root. The logs stay in build-release/VERSION/.
# Usage: scripts/release.sh [--key DIR] [--check] VERSION
set -euo pipefail

# The tree's real path, through every link, as the key folder's is read: a
# key folder inside the tree is then refused however the script was called.
root=$(cd "$(dirname "$0")/.." && pwd -P)
usage() {
    echo "usage: scripts/release.sh [--key DIR] [--check] VERSION" >&2
    exit 2
}
refuse() {
    echo "release.sh: $*" >&2
    exit 1
}

key= check= version=
while [ $# -gt 0 ]; do
    case $1 in
    --key) [ $# -ge 2 ] || usage; key=$2; shift 2 ;;
    --check) check=yes; shift ;;
    -*) usage ;;
    *) [ -z "$version" ] || usage; version=$1; shift ;;
    esac
done
[ -n "$version" ] || usage

source "$root/scripts/keyfolder.sh"
source "$root/scripts/chroot.sh"
command -v cmake >/dev/null || refuse "cmake is missing (package cmake)"

# The files are made of HEAD: what is changed or not committed would be in
# none of them, so a release waits until it is.
git -C "$root" rev-parse --verify --quiet HEAD >/dev/null || refuse "$root is no git tree with a commit"
changes=$(git -C "$root" status --porcelain --untracked-files=all)
[ -z "$changes" ] || refuse "the tree has changes that are not committed: $(head -n 1 <<<"$changes")$([ "$(wc -l <<<"$changes")" = 1 ] || echo ", ...")"

# cmake/Version.cmake refuses a version that a package cannot carry, with its
# reason, which is then the refusal.
tree_versions=$(cmake -P "$root/cmake/Version.cmake" 2>&1) \
    || refuse "$(awk '/^CMake Error/ { on = 1; next } on && /^  / { sub(/^ +/, ""); said = said (said ? " " : "") $0; next }
        on && said { exit } END { print said ? said : "cmake/Version.cmake failed" }' <<<"$tree_versions")"
tree_version=$(sed -n 's/^QUORBEL_VERSION=//p' <<<"$tree_versions")
[ "$tree_version" = "$version" ] || refuse "the tree is version $tree_version (cmake/Version.cmake), not $version"
release_date=$(sed -n 's/^QUORBEL_RELEASE_DATE=//p' <<<"$tree_versions")
debian_version=$(sed -n '1s/^quorbel (\([^)]*\)).*/\1/p' "$root/debian/changelog")
[ "$debian_version" = "$version-1" ] || refuse "debian/changelog's newest entry is $debian_version, not $version-1"

# The English notes are the changelog's entry, the German ones stand beside it.
german_notes=$root/data/release-notes/$version.de.md
[ -s "$german_notes" ] || refuse "the German release notes, data/release-notes/$version.de.md, are missing"
english_notes=$(awk 'NR > 1 && /^ -- / { exit } /^  / { print substr($0, 3) }' "$root/debian/changelog")
[ -n "$english_notes" ] || refuse "debian/changelog's entry $version-1 says nothing for the release notes"

dist=$root/dist/$version
[ ! -e "$dist" ] || refuse "dist/$version is there already; a release is made once, into a new folder"

if [ -n "$key" ]; then
    key=$(realpath -m -- "$key")
    problem=$(key_folder_problem "$key")
    [ -z "$problem" ] || refuse "$problem"
    [ -d "$key" ] || refuse "the key folder $key is not there"
    if within "$key" "$(realpath -m -- "$root/dist")"; then
        refuse "the key folder $key lies in dist/, which is handed out; keep it outside the tree"
    elif within "$key" "$root"; then
        refuse "the key folder $key lies in the tree $root; keep it outside"
    elif within "$root" "$key"; then
        refuse "the tree $root lies in the key folder $key; keep the key folder apart from it"
    fi
    command -v gpg >/dev/null || refuse "gpg is missing (package gpg)"
    gpg --homedir "$key" --batch --with-colons --list-secret-keys 2>/dev/null | grep -q '^sec:' \
        || refuse "the key folder $key holds no secret key"
fi

if [ -n "$check" ]; then
    echo "Ready to make Quorbel $version of $(git -C "$root" rev-parse --short HEAD) into dist/$version$([ -z "$key" ] || echo ", signed")"
    exit 0
fi
[ "$(id -u)" -eq 0 ] || refuse "the release builds in Debians made from nothing, which needs root"

# Half the processors this may use, for everything it starts: the machine
# stays shared.
cpus=$(taskset -cp $$ | sed 's/.*: //')
cpu_list=$(awk -v list="$cpus" 'BEGIN {
    n = split(list, ranges, ",")
    for (i = 1; i <= n; i++) {
        if (split(ranges[i], ends, "-") == 1) ends[2] = ends[1]
        for (c = ends[1]; c <= ends[2]; c++) all[count++] = c
    }
    half = int(count / 2); if (half < 1) half = 1
    for (i = 0; i < half; i++) printf "%s%s", (i ? "," : ""), all[i]
}')
taskset -cp "$cpu_list" $$ >/dev/null

source "$root/scripts/packages.sh"
install_missing dpkg-dev licensecheck git mmdebstrap xz-utils

logs=$root/build-release/$version
rm -rf "$logs"
mkdir -p "$logs"
# Made beside its place and renamed into it once whole, so that a run that
# breaks off leaves no folder that looks like a release.
partial=$root/dist/.$version.partial
records=$dist.buildinfo
partial_records=$root/dist/.$version.buildinfo.partial
[ ! -e "$records" ] || refuse "dist/$version.buildinfo is there already, without a dist/$version"
rm -rf "$partial" "$partial_records"
mkdir -p "$partial" "$partial_records"
commit=$(git -C "$root" rev-parse HEAD)
started=$SECONDS

source "$root/scripts/timed-step.sh"

# Steps that run at once, each into a log of its own: background NAME
# COMMAND... starts one; finish_all waits for them and says of each, as it
# ends, how long it took.
# Each runs in a process group of its own, which a run that stops ends as a
# whole; each step removes its own Debian when it is ended.
set -m
declare -A pids=() began=()
background() {
    local name=$1
    shift
    echo "== $name: started, the log is build-release/$version/$name.log"
    "$@" >"$logs/$name.log" 2>&1 </dev/null &
    pids[$name]=$!
    began[$name]=$SECONDS
}
failed=()
finish_all() {
    local name ended status
    while [ ${#pids[@]} -gt 0 ]; do
        status=0 ended=
        wait -n -p ended "${pids[@]}" || status=$?
        for name in "${!pids[@]}"; do
            # Without a step that ended, wait had none left to wait for.
            [ -z "$ended" ] || [ "${pids[$name]}" = "$ended" ] || continue
            unset "pids[$name]"
            finished "$name" "$status"
        done
    done
}
finished() {
    local name=$1 status=$2
    if [ "$status" = 0 ]; then
        echo "== $name: $((SECONDS - began[$name])) s"
    else
        tail -n 30 "$logs/$name.log" | sed "s/^/$name: /" >&2
        echo "== $name: $((SECONDS - began[$name])) s, FAILED with status $status; the log is build-release/$version/$name.log" >&2
        failed+=("$name")
    fi
}
stop_steps() {
    local pid
    for pid in "${pids[@]}"; do
        kill -TERM -- "-$pid" 2>/dev/null || true
    done
    wait
}
trap stop_steps EXIT
trap 'exit 130' INT TERM

source_package() {
    "$root/scripts/debian-source.sh"
    local made=$root/build-debian/source
    cp "$made/quorbel_$version-1.dsc" "$made/quorbel_$version.orig.tar.xz" "$made/quorbel_$version-1.debian.tar.xz" \
        "$partial/"
    # The orig tarball is the source tarball: the same bytes under the two names.
    cp "$made/quorbel_$version.orig.tar.xz" "$partial/quorbel-$version.tar.xz"
    ls -l "$partial"
}

# binary_packages 12|13 amd64|arm64: takes what debian-source.sh built for
# that release into dist/, once it is sure that it was built from the same
# source package: debian-source.sh makes it anew from the same commit, and the
# .dsc names both tarballs by their checksums.
binary_packages() {
    local release=$1 arch=$2 results
    results=$root/build-debian/$(debian_suite "$release")
    [ "$arch" = amd64 ] || results+=-$arch
    cmp "$results/quorbel_$version-1.dsc" "$partial/quorbel_$version-1.dsc" \
        || refuse "Debian $release $arch was built from another source package than the one in dist/"
    mkdir -p "$partial/debian-$release" "$partial_records/debian-$release"
    cp "$results/quorbel_$version-1_$arch.deb" "$partial/debian-$release/"
    cp "$results/quorbel_$version-1_$arch.buildinfo" "$partial_records/debian-$release/"
}

# windows_files: the zip, the setup program and the MSI, built by windows.sh
# in a Debian 13 made from nothing, with the machine's cache of Qt for Windows.
windows_files() {
    local mirror package build
    mirror=$(debian_mirror)
    chroot_work quorbel-release-windows
    debian_with_clone trixie "$mirror" "$root" "$commit"
    echo "== scripts/windows.sh there"
    # Qt for Windows from this machine's cache, and built into it where missing.
    mkdir -p /var/cache/quorbel
    local chroot_binds=(/var/cache/quorbel)
    in_mounted_chroot "$chroot_dir" --chdir=/work/quorbel bash scripts/windows.sh </dev/null
    build=$chroot_dir/work/quorbel/build-windows
    package=$(sed -n 's/^QUORBEL_WINDOWS_PACKAGE:INTERNAL=//p' "$build/CMakeCache.txt")
    [ "$package" = "quorbel-$version-windows-x64" ] || { echo "windows.sh made $package, no release files" >&2; return 1; }
    cp "$build/$package".{zip,exe,msi} "$partial/"
    cp -R "$build/qt-source" "$partial/qt-source-windows"
    ls -l "$partial/$package".{zip,exe,msi} "$partial/qt-source-windows"
}

release_notes() {
    {
        echo "# Quorbel $version, $release_date"
        echo
        echo "$english_notes"
    } >"$partial/release-notes.en.md"
    {
        echo "# Quorbel $version, $release_date"
        echo
        cat "$german_notes"
    } >"$partial/release-notes.de.md"
}

checksums() {
    (cd "$partial" && find . -type f ! -name SHA256SUMS ! -name SHA256SUMS.asc -printf '%P\n' | LC_ALL=C sort \
        | xargs -d '\n' sha256sum >SHA256SUMS)
    (cd "$partial" && sha256sum --check --quiet SHA256SUMS)
    echo "$(wc -l <"$partial/SHA256SUMS") files in SHA256SUMS"
}

sign() {
    local fingerprint
    fingerprint=$(gpg --homedir "$key" --batch --with-colons --list-secret-keys | awk -F: '$1 == "fpr" { print $10; exit }')
    echo "Signing with $fingerprint"
    gpg --homedir "$key" --armor --detach-sign --local-user "$fingerprint" --output "$partial/SHA256SUMS.asc" \
        "$partial/SHA256SUMS"
    gpg --homedir "$key" --batch --verify "$partial/SHA256SUMS.asc" "$partial/SHA256SUMS"
    gpgconf --homedir "$key" --kill gpg-agent 2>/dev/null || true
}

echo "Quorbel $version of $commit into dist/$version, on processors $cpu_list"
timed_step "The source tarball and Debian's source package" source_package
for release in 12 13; do
    background "debian-$release-amd64" "$root/scripts/debian-source.sh" --build "$release"
    background "debian-$release-arm64" "$root/scripts/debian-source.sh" --build "$release" --arch arm64
done
background windows windows_files
finish_all
[ ${#failed[@]} = 0 ] || refuse "failed: ${failed[*]}"
for release in 12 13; do
    for arch in amd64 arm64; do
        binary_packages "$release" "$arch"
    done
done
timed_step "The release notes, German and English" release_notes
timed_step "SHA256SUMS" checksums
[ -z "$key" ] || timed_step "SHA256SUMS.asc" sign
mv "$partial" "$dist"
mv "$partial_records" "$records"
echo "== Quorbel $version is in dist/$version, made in $((SECONDS - started)) s:"
(cd "$dist" && find . -type f -printf '%10s %P\n' | LC_ALL=C sort -k2)
echo "== The builds' records, not in SHA256SUMS, are in dist/$version.buildinfo:"
(cd "$records" && find . -type f -printf '%10s %P\n' | LC_ALL=C sort -k2)
