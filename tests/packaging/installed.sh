#!/usr/bin/env bash
# Checks Quorbel as the Debian package installed it: the narrow font its design
# needs is there, and `quorbel` started from / under an X server of its own
# shows the start picture. With CLOSE-HELPER the window is closed as a close box
# does and the program must end with status 0; without it the program is ended.
# Usage: tests/packaging/installed.sh [CLOSE-HELPER]
set -uo pipefail
source "$(dirname "$0")/common.sh"
source "$packaging_tests/../lib/xsession.sh"

closer=
[ $# -gt 0 ] && closer=$(realpath "$1")
work=$(mktemp -d)
log=$work/program.log
xvfb= pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

[ "$(command -v quorbel)" = /usr/bin/quorbel ] || fail "no quorbel on PATH from the package"
fc-list : family | grep -qx 'Liberation Sans Narrow' || fail "the package did not bring Liberation Sans Narrow"
fc-list : family | grep -qx 'Liberation Sans' || fail "the package did not bring Liberation Sans"

start_xvfb "$work" || fail "no X server"
cd / || fail "cannot enter /"
QT_QPA_PLATFORM=xcb quorbel >"$log" 2>&1 &
pid=$!
wid=$(window_named '^ Quorbel$' 20 --all --pid "$pid")
[ -n "$wid" ] || fail "no window titled ' Quorbel' appeared"
screen_matches /usr/share/quorbel/bilder/bild_start_1x1.bmp 16 280 400 220 yes || fail "the start picture is not on screen"
if [ -n "$closer" ]; then
    close_window "$wid" "$pid" || fail "closing the window did not end the program"
    pid=
    [ "$status" = 0 ] || fail "the program ended with status $status"
fi
echo "ok: the installed quorbel, started from /, shows the start picture"
