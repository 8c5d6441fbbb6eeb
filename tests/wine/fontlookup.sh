#!/usr/bin/env bash
# font_file of scripts/fonts.sh, which picks the font files that the Windows
# build ships: in a fontconfig of its own that knows only the fonts given it,
# a face it lacks must fail with one line, not come back as another font; and
# on this machine each face that windows.sh ships is found.
# Usage: fontlookup.sh SOURCE-DIR
set -uo pipefail
source "${1:?source dir}/scripts/fonts.sh"
source "$1/tests/lib/fail.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

system_file() {
    fc-list -f '%{file}\n' "Liberation Sans:style=$1" | head -n 1
}
regular=$(system_file Regular)
bold=$(system_file Bold)
italic=$(system_file Italic)
[ -f "$regular" ] && [ -f "$bold" ] && [ -f "$italic" ] || fail "Liberation Sans is not installed"
keep_going=yes failures=0

# only FILE...: a fontconfig that knows only these font files.
only() {
    local folder=$work/fonts$#
    rm -rf "$folder" && mkdir -p "$folder" "$work/cache"
    cp "$@" "$folder/"
    cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><dir>$folder</dir><cachedir>$work/cache</cachedir></fontconfig>
CONF
    export FONTCONFIG_FILE=$work/fonts.conf
}

# lookup FACE EXPECTED: EXPECTED is the file's name, or "none".
lookup() {
    local face=$1 expected=$2 out status
    out=$(font_file "$face" 2>"$work/error")
    status=$?
    if [ "$expected" = none ]; then
        [ "$status" = 1 ] && [ -z "$out" ] && [ "$(wc -l <"$work/error")" = 1 ] \
            || fail "\"$face\" with $3: status $status, \"$out\", $(cat "$work/error")"
        grep -qF "no font \"$face\"" "$work/error" || fail "\"$face\" with $3 says: $(cat "$work/error")"
    else
        [ "$status" = 0 ] && [ "$(basename "$out")" = "$expected" ] \
            || fail "\"$face\" with $3: status $status, \"$out\" where $expected was asked, $(cat "$work/error")"
    fi
    [ "$failures" != 0 ] || echo "ok: \"$face\" with $3: ${out:-$(cat "$work/error")}"
}

only "$regular" "$bold"
for row in "Liberation Sans|$(basename "$regular")" "Liberation Sans:bold|$(basename "$bold")" \
    "Liberation Sans Narrow|none" "Liberation Sans Narrow:bold|none" "Nichtda Sans|none"; do
    lookup "${row%%|*}" "${row#*|}" "Liberation Sans alone"
done
only "$regular"
lookup "Liberation Sans:bold" none "its regular cut alone"
only "$bold"
lookup "Liberation Sans" none "its bold cut alone"
only "$italic"
lookup "Liberation Sans" none "its italic cut alone"

unset FONTCONFIG_FILE
for face in 'Liberation Sans' 'Liberation Sans:bold' 'Liberation Sans Narrow' 'Liberation Sans Narrow:bold'; do
    out=$(font_file "$face") && [ -f "$out" ] || fail "\"$face\" not found on this machine"
done
[ "$failures" != 0 ] || echo "ok: each face that windows.sh ships is found on this machine"
[ "$failures" = 0 ] || exit 1
