# What the packaging tests share; sourced by each of them.

app_id=example.quorbel.Quorbel
packaging_tests=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Where the project's scripts are, in a checkout (not on a laptop, which has
# the tests alone).
scripts=$packaging_tests/../../scripts

# fail MESSAGE and skip REASON: the ones of every test script.
source "$packaging_tests/../lib/fail.sh"

step() {
    echo "$(date +%T) $*"
}

# work_dir FOLDER ACTION: makes FOLDER and sets work to its full path and log
# to the test's log in it, emptied.
work_dir() {
    mkdir -p "$1" || exit 1
    work=$(realpath "$1")
    log=$work/$2.log
    : >"$log"
}

# silent_validator COMMAND...: the validator must pass without a word.
silent_validator() {
    "$@" >"$log" 2>&1 || fail "$* failed"
    [ ! -s "$log" ] || fail "$* had something to say"
}

# The architecture a package is built for: this machine's, or in a build for
# another architecture the one that build gives.
deb_architecture() {
    echo "${QUORBEL_DEB_ARCHITECTURE:-$(dpkg --print-architecture)}"
}

# the_package FOLDER: the one quorbel package in FOLDER, for this build's
# architecture; debhelper's -dbgsym package beside it is not it.
the_package() {
    local debs
    debs=("$1"/quorbel_*_"$(deb_architecture)".deb)
    [ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || return 1
    echo "${debs[0]}"
}
