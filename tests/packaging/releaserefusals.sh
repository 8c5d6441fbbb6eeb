#!/usr/bin/env bash
# What scripts/release.sh refuses, before it builds anything: a tree with
# changes not committed, a version the tree does not say or that a package
# cannot carry, missing German release notes, a release made already, and a
# key folder that is another user's or open to others, lies in the tree or in
# dist/ (also when the script is called by way of a link to the tree), or holds
# no key; and the key folders that make-repository.sh refuses by the same
# check. Each case runs in a commit of its own of this tree's files; a refusal
# writes nothing into dist/.
# The release's command believes it runs as an ordinary user here, so a case
# that is not refused stops at the need for root, never at a build.
# Usage: releaserefusals.sh SOURCE-DIR WORK-DIR
set -uo pipefail

source_dir=$(cd "${1:?source dir}" && pwd)
work=${2:?work dir}
rm -rf "$work"
mkdir -p "$work/bin" "$work/base"
work=$(cd "$work" && pwd)
source "$source_dir/tests/lib/fail.sh"
keep_going=yes failures=0

cat >"$work/bin/id" <<'EOF'
#!/bin/sh
[ "$1" = -u ] && { echo 1000; exit 0; }
exec /usr/bin/id "$@"
EOF
chmod +x "$work/bin/id"
export PATH=$work/bin:$PATH

# The tree as it is now, with what is not committed yet, as one commit.
git() { command git -c user.name=Test -c user.email=test@quorbel.example -c init.defaultBranch=main "$@"; }
(cd "$source_dir" && command git ls-files -z --cached --others --exclude-standard \
    | tar --null --files-from=- --ignore-failed-read -cf -) | tar -x -C "$work/base" || exit 1
git -C "$work/base" init --quiet && git -C "$work/base" add -A && git -C "$work/base" commit --quiet -m tree || exit 1
version=$(cmake -P "$work/base/cmake/Version.cmake" | sed -n 's/^QUORBEL_VERSION=//p')
[ -n "$version" ] || { echo "no version in cmake/Version.cmake" >&2; exit 1; }

# A release key without a passphrase, made for these cases alone.
gnupg=$work/gnupg
mkdir -m 700 "$gnupg"
gpg --homedir "$gnupg" --batch --passphrase '' --quick-gen-key 'Quorbel test <test@quorbel.example>' default default never \
    >"$work/gpg.log" 2>&1 || { cat "$work/gpg.log" >&2; exit 1; }
trap 'gpgconf --homedir "$gnupg" --kill gpg-agent 2>/dev/null' EXIT

# The set-ups, each in the case's tree ($tree), with $case its own folder.
changed_file() { echo changed >>"$tree/README.md"; }
untracked_file() { echo new >"$tree/notes.txt"; }
staged_file() { echo new >"$tree/notes.txt" && git -C "$tree" add notes.txt; }
changelog_ahead() {
    sed -i "1s/($version-1)/($version.1-1)/" "$tree/debian/changelog" && git -C "$tree" commit --quiet -am ahead
}
no_german_notes() { git -C "$tree" rm --quiet "data/release-notes/$version.de.md" && git -C "$tree" commit --quiet -m gone; }
empty_german_notes() { : >"$tree/data/release-notes/$version.de.md" && git -C "$tree" commit --quiet -am empty; }
released() { mkdir -p "$tree/dist/$version"; }
# tree_says VERSION: the tree's cmake/Version.cmake names VERSION, committed.
tree_says() {
    sed -i "s/^set(QUORBEL_VERSION [^ ]*/set(QUORBEL_VERSION $1/" "$tree/cmake/Version.cmake" \
        && git -C "$tree" commit --quiet -am "version $1"
}
four_numbers() { tree_says 1.0.0.1; }
minor_above_255() { tree_says 1.300; }
key_open() { mkdir -m 750 "$case/key"; }
# Only root can give a folder to another user; without root the case is skipped.
key_of_another() { [ "$EUID" = 0 ] || return 77; mkdir -m 700 "$case/key" && chown nobody "$case/key"; }
key_file() { touch "$case/key"; }
key_in_dist() { mkdir -p "$tree/dist" && mkdir -m 700 "$tree/dist/key"; }
key_in_build() { mkdir -p "$tree/build" && mkdir -m 700 "$tree/build/key"; }
key_linked_into_tree() { key_in_build && ln -s "$tree/build/key" "$case/key"; }
# release.sh called by way of a link to the tree, the key folder named by its real path.
tree_linked() { key_in_build && ln -s "$tree" "$case/link" && script=$case/link/scripts/release.sh; }
tree_in_key() { chmod 700 "$case"; }
key_empty() { mkdir -m 700 "$case/key"; }
nothing() { :; }

# row NAME STATUS SAID SET-UP [ARGUMENT]...: in a tree of its own, after
# SET-UP, release.sh ARGUMENT... ends with STATUS and says SAID. SET-UP may
# name another path to the script in $script, or end with 77 to skip the case.
row() {
    local name=$1 status=$2 said=$3 setup=$4 case tree got=0 output before after script setup_status=0
    shift 4
    case=$work/cases/$name
    tree=$case/tree
    script=$tree/scripts/release.sh
    mkdir -p "$case"
    git clone --quiet "$work/base" "$tree" || { fail "$name: no clone"; return; }
    "$setup" || setup_status=$?
    if [ "$setup_status" = 77 ]; then
        echo "skipped: $name: its set-up needs root"
        return
    fi
    [ "$setup_status" = 0 ] || { fail "$name: the set-up $setup failed"; return; }
    before=$(find "$tree/dist" 2>/dev/null | sort)
    # The arguments name the key folders by $case and $tree.
    local arguments=()
    for argument in "$@"; do
        argument=${argument//@case@/$case}
        arguments+=("${argument//@tree@/$tree}")
    done
    output=$(bash "$script" "${arguments[@]}" 2>&1) || got=$?
    after=$(find "$tree/dist" 2>/dev/null | sort)
    if [ "$got" != "$status" ]; then
        fail "$name: ended with $got, not $status: $output"
    elif ! grep -qF -- "$said" <<<"$output"; then
        fail "$name: did not say '$said': $output"
    elif [ "$before" != "$after" ]; then
        fail "$name: wrote into dist/: $(diff <(echo "$before") <(echo "$after"))"
    else
        echo "ok: $name: $(tail -n 1 <<<"$output" | sed "s|$work/||g")"
    fi
}

row no_version 2 "usage: scripts/release.sh" nothing
row two_versions 2 "usage: scripts/release.sh" nothing "$version" "$version"
row another_version 1 "the tree is version $version (cmake/Version.cmake), not $version.1" nothing "$version.1"
row changed_file 1 "changes that are not committed:  M README.md" changed_file "$version"
row untracked_file 1 "changes that are not committed: ?? notes.txt" untracked_file "$version"
row staged_file 1 "changes that are not committed: A  notes.txt" staged_file "$version"
row changelog_ahead 1 "debian/changelog's newest entry is $version.1-1, not $version-1" changelog_ahead "$version"
row no_german_notes 1 "the German release notes, data/release-notes/$version.de.md, are missing" no_german_notes "$version"
row empty_german_notes 1 "the German release notes, data/release-notes/$version.de.md, are missing" \
    empty_german_notes "$version"
row released 1 "dist/$version is there already" released "$version"
row four_numbers 1 "QUORBEL_VERSION 1.0.0.1 has 4 numbers; the MSI takes at most three" four_numbers --check 1.0.0.1
row minor_above_255 1 "QUORBEL_VERSION 1.300: Windows Installer takes no minor number above 255" minor_above_255 \
    --check 1.300
row key_open 1 "is open to others (mode 750)" key_open --key @case@/key "$version"
row key_of_another 1 "belongs to nobody, not to root, who runs this; chown it" key_of_another \
    --key @case@/key --check "$version"
row key_file 1 "is not a folder" key_file --key @case@/key "$version"
row key_missing 1 "is not there" nothing --key @case@/key "$version"
row key_in_dist 1 "lies in dist/" key_in_dist --key @tree@/dist/key "$version"
row key_in_tree 1 "lies in the tree" key_in_build --key @tree@/build/key "$version"
row key_linked_into_tree 1 "lies in the tree" key_linked_into_tree --key @case@/key "$version"
row tree_linked 1 "lies in the tree" tree_linked --check --key @tree@/build/key "$version"
row tree_in_key 1 "lies in the key folder" tree_in_key --key @case@ "$version"
row key_empty 1 "holds no secret key" key_empty --key @case@/key "$version"
row needs_root 1 "needs root" nothing --key "$gnupg" "$version"
row ready 0 "Ready to make Quorbel $version" nothing --check "$version"
row ready_signed 0 ", signed" nothing --check --key "$gnupg" "$version"

# make-repository.sh keeps the school's key folder by the same check.
# repository_row NAME SAID SET-UP: after SET-UP, make-repository.sh with the
# key folder $case/key refuses in one line, says SAID, and makes no repository.
repository_row() {
    local name=$1 said=$2 setup=$3 case got=0 output setup_status=0
    case=$work/repository-cases/$name
    mkdir -p "$case"
    "$setup" || setup_status=$?
    if [ "$setup_status" = 77 ]; then
        echo "skipped: make-repository.sh $name: its set-up needs root"
        return
    fi
    [ "$setup_status" = 0 ] || { fail "make-repository.sh $name: the set-up $setup failed"; return; }
    output=$(bash "$work/base/scripts/make-repository.sh" --url http://schule.example/quorbel "$case/key" \
        "$case/served/quorbel" "$case/quorbel.deb" 2>&1) || got=$?
    if [ "$got" != 1 ]; then
        fail "make-repository.sh $name: ended with $got, not 1: $output"
    elif [ "$(wc -l <<<"$output")" != 1 ] || ! grep -qF -- "$said" <<<"$output"; then
        fail "make-repository.sh $name: did not say '$said' in one line: $output"
    elif [ -e "$case/served" ]; then
        fail "make-repository.sh $name: refused, but made $case/served"
    else
        echo "ok: make-repository.sh $name: $(sed -e "s|$work/||g" -e 's|^[^ ]*make-repository.sh: ||' <<<"$output")"
    fi
}
repository_row key_open "is open to others (mode 750)" key_open
repository_row key_of_another "belongs to nobody, not to root, who runs this; chown it" key_of_another

[ "$failures" = 0 ] || { echo "$failures cases failed" >&2; exit 1; }
