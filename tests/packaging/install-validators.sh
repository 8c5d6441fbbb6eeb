#!/usr/bin/env bash
# The validators of what a desktop reads, on the tree that install-tree.sh
# installed: the desktop entry, or the metainfo and the tree it describes.
# Usage: install-validators.sh desktop-entry|metainfo WORK-DIR
set -uo pipefail
source "$(dirname "$0")/common.sh"
what=${1:?desktop-entry or metainfo}
work_dir "${2:?work dir}" "$what"
tree=$work/tree

# appstream_validator COMMAND...: must pass with no error, warning, info or
# pedantic hint, except two hints on the id itself, which we keep: the top-level
# domain "example" is unknown to it, and the capital Q follows the freedesktop
# habit for the last part of an id. AppStream 1.0 (Debian 13) wants the makers
# in <developer> and calls <developer_name> deprecated; 0.16 (Debian 12) does
# not know <developer> yet and says so in one hint, which no file can avoid on
# both, so that hint is allowed where appstream is older than 1.0.
appstream_validator() {
    local allowed='cid-maybe-not-rdns|cid-contains-uppercase-letter'
    dpkg --compare-versions "$(dpkg-query -W -f='${Version}' appstream)" lt 1.0 \
        && allowed+='|unknown-tag developer$'
    "$@" >"$log" 2>&1 || fail "$* failed"
    cat "$log"
    ! grep -E '^ *[EWIP]: ' "$log" | grep -vE ": ($allowed)( |$)" \
        || fail "$* has more to say than the two hints on the id"
}

case $what in
desktop-entry)
    silent_validator desktop-file-validate "$tree/usr/share/applications/$app_id.desktop"
    echo "ok: desktop-file-validate has nothing to say about the installed desktop entry"
    ;;
metainfo)
    appstream_validator appstreamcli validate --pedantic --no-net "$tree/usr/share/metainfo/$app_id.metainfo.xml"
    appstream_validator appstreamcli validate-tree --pedantic --no-net "$tree/usr"
    echo "ok: appstreamcli finds no error and no warning in the installed metainfo and tree"
    ;;
*)
    fail "unknown validator $what"
    ;;
esac
