#!/usr/bin/env bash
# A folder name taken from the arguments reaches rm only once it is checked:
# the Debian release of scripts/debian-source.sh --build, which names its
# folder of results, and the work folders of the test scripts (fresh_folder).
# A refusal removes nothing.
# Usage: removalrefusals.sh SOURCE-DIR WORK-DIR
set -uo pipefail
source "$(dirname "$0")/common.sh"
source "$packaging_tests/../lib/scratch.sh"
source_dir=$(realpath "${1:?source dir}")
fresh_folder "${2:?work dir}" || exit 1
work_dir "$2" refusals
source "$source_dir/scripts/chroot.sh"

# Release given, and the codename it stands for, or "refused".
suites=(
    "12 bookworm"
    "13 trixie"
    "sid sid"
    "../x refused"
    "../../quorbel refused"
    "sid/.. refused"
    ". refused"
    "Trixie refused"
    "längerer refused"
    "trixie-backports refused"
)
for row in "${suites[@]}"; do
    read -r release expected <<<"$row"
    suite=$(debian_suite "$release" 2>>"$log") || suite=refused
    [ "$suite" = "$expected" ] || fail "debian_suite $release gives '$suite', not '$expected'"
done

# debian-source.sh in a copy of the scripts, with files where a release of
# ../x and ../../quorbel would have reached rm -rf.
tree=$work/tree/quorbel
mkdir -p "$tree/scripts" "$tree/build-debian" "$tree/x" "$work/tree/x"
cp "$source_dir"/scripts/*.sh "$tree/scripts/"
for file in "$tree/build-debian/keep" "$tree/x/keep" "$work/tree/x/keep" "$tree/keep"; do
    echo kept >"$file"
done
(cd "$work/tree" && find . -type f -print0 | sort -z | xargs -0 sha256sum) >"$work/tree.sha256"
for release in ../x ../../quorbel; do
    status=0
    said=$("$tree/scripts/debian-source.sh" --build "$release" 2>&1) || status=$?
    echo "$said" >>"$log"
    [ "$status" = 2 ] || fail "debian-source.sh --build $release ended with $status, not 2"
    [ "$said" = "not a Debian release: '$release'; give 12, 13 or a codename such as trixie" ] \
        || fail "debian-source.sh --build $release said: $said"
done
(cd "$work/tree" && sha256sum --quiet -c "$work/tree.sha256") >>"$log" 2>&1 \
    || fail "a refused debian-source.sh --build removed or changed files"

# Work folder given (a name below $work), and whether fresh_folder empties it.
mkdir -p "$work/clone/.git" "$work/home/user" "$work/plain/old"
echo old >"$work/plain/old/file"
folders=(
    "/ refused"
    "$source_dir refused"
    "$(dirname "$source_dir") refused"
    "$work/clone refused"
    "$work/home refused"
    "$work/plain emptied"
    "$work/absent emptied"
)
for row in "${folders[@]}"; do
    read -r folder expected <<<"$row"
    if [ "$folder" = "$work/home" ]; then
        verdict=$(HOME=$work/home/user fresh_folder "$folder" 2>>"$log" && echo emptied || echo refused)
    else
        verdict=$(fresh_folder "$folder" 2>>"$log" && echo emptied || echo refused)
    fi
    [ "$verdict" = "$expected" ] || fail "fresh_folder $folder: $verdict, not $expected"
    if [ "$expected" = emptied ]; then
        [ -d "$folder" ] && [ -z "$(ls -A "$folder")" ] || fail "fresh_folder $folder left it not empty"
    fi
done
[ -d "$work/clone/.git" ] && [ -d "$work/home/user" ] || fail "a refused fresh_folder removed something"
echo "ok: debian-source.sh and fresh_folder refuse names that rm must not have, and remove nothing then"
