#!/usr/bin/env bash
# scripts/build-deb.sh leaves alone whatever in OUT it did not write: a build
# that passes, the same build again into the same OUT, a build that fails, and
# an OUT with a file of another's at one of the names it writes, which is
# refused. The package built is the small one of builddeb/, which builds in
# seconds; what is checked is what build-deb.sh does around dpkg-buildpackage.
# Usage: builddeb-out.sh WORK-DIR
set -uo pipefail
source "$(dirname "$0")/common.sh"
source "$packaging_tests/../lib/scratch.sh"
fresh_folder "${1:?work dir}" || exit 1
work_dir "$1" builddeb
build_deb=$(realpath "$scripts/build-deb.sh")

# Each source is a git tree of its own, as build-deb.sh copies it from one.
make_source() {
    cp -R "$packaging_tests/builddeb" "$work/$1" && git -C "$work/$1" init --quiet || fail "cannot make $1"
}
make_source good
make_source broken
printf '\noverride_dh_auto_build:\n\techo "this build breaks here" >&2; false\n' >>"$work/broken/debian/rules"

# foreign OUT: files that OUT held before, at the names and places the script
# once deleted or wrote.
foreign() {
    mkdir -p "$1/src/myproject" "$1/src/quorbel" "$1/notes" || exit 1
    echo 'int main() { return 0; }' >"$1/src/myproject/main.c"
    echo 'an earlier copy, not the script'"'"'s' >"$1/src/quorbel/README"
    echo 'not a package, but named like one' >"$1/some-downloaded-package_2.0_amd64.deb"
    echo 'Format: 1.8' >"$1/notes.changes"
    echo 'Format: 1.0' >"$1/other_1.0_amd64.buildinfo"
    echo 'mine' >"$1/notes/build.log"
    case $2 in
    log) echo 'my own log' >"$1/build.log" ;;
    package) echo 'a package of mine' >"$1/quorbel_0.1-1_all.deb" ;;
    esac
    (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum) >"$work/$(basename "$1").sha256"
}
# unchanged OUT: every foreign file still there with the same bytes.
unchanged() {
    (cd "$1" && sha256sum --quiet -c "$work/$(basename "$1").sha256") >>"$log" 2>&1 \
        || fail "$2: build-deb.sh changed or removed files in OUT that it did not write"
    [ ! -e "$1/build-deb-work" ] || fail "$2: build-deb.sh left its work folder behind"
}

# Case, source, what OUT holds besides, and whether the build is to pass.
cases=(
    "passes good plain pass"
    "fails broken plain fail"
    "refuses_a_log_of_another good log fail"
    "refuses_a_package_of_another good package fail"
)
for row in "${cases[@]}"; do
    read -r name source kind verdict <<<"$row"
    out=$work/out-$name
    foreign "$out" "$kind"
    status=0
    deb=$("$build_deb" "$work/$source" "$out" 2>"$work/$name.err") || status=$?
    cat "$work/$name.err" >>"$log"
    if [ "$verdict" = pass ]; then
        [ "$status" = 0 ] || fail "$name: build-deb.sh failed"
        [ "$deb" = "$out/quorbel_0.1-1_all.deb" ] && [ -f "$deb" ] || fail "$name: the package is '$deb'"
        [ -s "$out/build.log" ] || fail "$name: no build.log in OUT"
    else
        [ "$status" != 0 ] || fail "$name: build-deb.sh passed"
        [ -s "$work/$name.err" ] || fail "$name: build-deb.sh failed without a word"
    fi
    unchanged "$out" "$name"
done
grep -q 'this build breaks here' "$work/out-fails/build.log" || fail "fails: the build did not fail where the test broke it"
grep -qx "build-deb.sh: $work/out-refuses_a_log_of_another/build.log is not from an earlier build-deb.sh; it is left as it is, and nothing is built" \
    "$work/refuses_a_log_of_another.err" || fail "refuses_a_log_of_another: not refused in one line"

# The same build again into the same OUT: the same package at the same path,
# this build's files in place of the first's, the foreign ones as they were.
out=$work/out-passes
deb=$("$build_deb" "$work/good" "$out" 2>>"$log") || fail "again: build-deb.sh failed"
[ "$deb" = "$out/quorbel_0.1-1_all.deb" ] || fail "again: the package is '$deb'"
unchanged "$out" again
debs=("$out"/quorbel_*.deb)
[ ${#debs[@]} = 1 ] || fail "again: OUT holds ${debs[*]}"

# A failed build after one that passed: the passing build's files may stay,
# the foreign ones must.
"$build_deb" "$work/broken" "$out" >>"$log" 2>&1 && fail "broken after good: build-deb.sh passed"
unchanged "$out" "broken after good"

# OUT must not be SOURCE, whose copy would then lie inside itself.
"$build_deb" "$work/good" "$work/good" >>"$log" 2>&1 && fail "OUT = SOURCE: build-deb.sh passed"
[ ! -e "$work/good/build.log" ] || fail "OUT = SOURCE: build-deb.sh wrote into SOURCE"
echo "ok: build-deb.sh keeps every file in OUT that it did not write, through builds that pass, fail and are refused"
