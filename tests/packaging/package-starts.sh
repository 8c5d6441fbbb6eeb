#!/usr/bin/env bash
# Starts the program from the unpacked package, from another folder, through
# its bin/ on PATH and through a link to the launcher, and checks that it runs
# in the package's picture folder and that a desktop finds its entry.
# Usage: package-starts.sh WORK-DIR CLOSE-HELPER
set -uo pipefail
source "$(dirname "$0")/common.sh"
work_dir "${1:?work dir}" start
closer=$(realpath "${2:?close helper}")
unpacked=$work/unpacked
source "$packaging_tests/../lib/xsession.sh"

# start_and_check HOW COMMAND...: starts the program through COMMAND, from
# another folder, and checks that it runs in the installed picture folder.
start_and_check() {
    local how=$1
    shift
    "$@" 2>"$log" &
    pid=$!
    wid=$(window_named '^ Quorbel$' 20 --all --pid "$pid")
    [ -n "$wid" ] || fail "$how: no window titled ' Quorbel' appeared"
    [ "$(program_of "$pid")" = "$unpacked/usr/libexec/quorbel/quorbel" ] \
        || fail "$how: the launcher ran $(program_of "$pid")"
    [ "$(readlink -f "/proc/$pid/cwd")" = "$unpacked/usr/share/quorbel" ] \
        || fail "$how: the program runs in $(readlink -f "/proc/$pid/cwd")"
    screen_matches "$unpacked/usr/share/quorbel/bilder/bild_start_1x1.bmp" 16 280 400 220 yes \
        || fail "$how: the start picture is not on screen"
    # A desktop finds the window's entry, and so its name and icon, by its class.
    local class
    class=$(sed -n 's/^StartupWMClass=//p' "$unpacked/usr/share/applications/$app_id.desktop")
    xprop -id "$wid" WM_CLASS | grep -q "= \"$class\", \"$class\"$" \
        || fail "$how: the window's class is not the desktop entry's $class: $(xprop -id "$wid" WM_CLASS)"
    close_window "$wid" "$pid" || fail "$how: closing the window did not end the program"
    pid=
    [ "$status" = 0 ] || fail "$how: the program ended with status $status"
    echo "ok: $how, from another folder, showed the start picture and ended with status 0"
}

deb=$(the_package "$work/package") || fail "no package to unpack"
rm -rf "$unpacked"
dpkg-deb -x "$deb" "$unpacked" || fail "dpkg-deb -x failed"
xvfb= pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null' EXIT
start_xvfb "$work" || fail "no X server"
# The program must open its window on this X server, whatever platform the
# caller's environment names.
export QT_QPA_PLATFORM=xcb
elsewhere=$work/elsewhere
rm -rf "$elsewhere"
mkdir -p "$elsewhere"
cd "$elsewhere" || fail "cannot enter $elsewhere"
start_and_check "quorbel typed with the package's bin/ on PATH" env PATH="$unpacked/usr/bin:$PATH" quorbel
ln -s "$unpacked/usr/bin/quorbel" "$elsewhere/quorbel-link"
start_and_check "a link to the launcher" ./quorbel-link
