#!/usr/bin/env bash
# Installs the program as a user would, checks what a desktop reads from the
# installed tree, builds the Debian package, lints it, and starts the program
# from the unpacked package.
# Usage: install.sh tree BUILD-DIR WORK-DIR
#        install.sh other-user BUILD-DIR WORK-DIR
#        install.sh desktop-entry WORK-DIR
#        install.sh metainfo WORK-DIR
#        install.sh package BUILD-DIR WORK-DIR VERSION
#        install.sh lintian WORK-DIR
#        install.sh start WORK-DIR CLOSE-HELPER
set -uo pipefail

app_id=example.quorbel.Quorbel
# CPack names the package after the architecture dpkg builds for, or, in a
# build for another architecture, the one the build gives here.
arch=${QUORBEL_DEB_ARCHITECTURE:-$(dpkg --print-architecture)} || exit 1

fail() {
    echo "FAIL: $*" >&2
    if [ -s "${log:-}" ]; then
        echo "--- output:" >&2
        tail -n 60 "$log" >&2
    fi
    exit 1
}

# exec_words ENTRY: the words of the desktop entry's Exec, one a line, read as
# a desktop reads them: the string's escapes first, then the quoting.
exec_words() {
    python3 - "$1" <<'PYTHON'
import re, sys
line = next(l for l in open(sys.argv[1], encoding="utf-8").read().splitlines() if l.startswith("Exec="))
value = re.sub(r"\\(.)", lambda m: {"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(m[1], m[1]), line[5:])
words, word, quoted, i = [], None, False, 0
while i < len(value):
    c = value[i]
    if quoted and c == "\\" and i + 1 < len(value) and value[i + 1] in '"`$\\':
        word, i = word + value[i + 1], i + 2
        continue
    if c == '"':
        quoted, word = not quoted, word or ""
    elif c == " " and not quoted:
        if word is not None:
            words.append(word)
        word = None
    else:
        word = (word or "") + c
    i += 1
if quoted:
    sys.exit("an open quote in " + line)
if word is not None:
    words.append(word)
print("\n".join(w.replace("%%", "%") for w in words))
PYTHON
}

# check_tree ROOT PREFIX: the files an install under PREFIX puts below ROOT.
check_tree() {
    local root=$1 prefix=$2 tree size
    tree=$root$prefix
    [ -x "$tree/bin/quorbel" ] || fail "no launcher $prefix/bin/quorbel"
    [ -x "$tree/libexec/quorbel/quorbel" ] || fail "no program $prefix/libexec/quorbel/quorbel"
    diff -r --exclude=.generated "$build/bilder" "$tree/share/quorbel/bilder" >/dev/null \
        || fail "$prefix/share/quorbel/bilder/ is not the picture set of the build"
    [ "$(find "$tree/share/quorbel/bilder" -name '*.bmp' | wc -l)" = 97 ] \
        || fail "$prefix/share/quorbel/bilder/ does not hold 97 pictures"

    local entry=$tree/share/applications/$app_id.desktop
    [ -f "$entry" ] || fail "no desktop entry $prefix/share/applications/$app_id.desktop"
    [ "$(exec_words "$entry")" = "$prefix/bin/quorbel" ] \
        || fail "Exec does not name $prefix/bin/quorbel alone: $(grep ^Exec= "$entry")"
    grep -qx "Path=$prefix/share/quorbel" "$entry" || fail "Path is not $prefix/share/quorbel: $(grep ^Path= "$entry")"
    [ -d "$root$(sed -n 's/^Path=//p' "$entry")/bilder" ] || fail "the desktop entry's Path holds no bilder/"

    for size in 16 22 24 32 48 64 128 256; do
        local icon=$tree/share/icons/hicolor/${size}x$size/apps/$app_id.png
        [ -f "$icon" ] || fail "no icon of $size pixels"
        [ "$(identify -format '%m %wx%h' "$icon")" = "PNG ${size}x$size" ] \
            || fail "the $size-pixel icon is $(identify -format '%m %wx%h' "$icon")"
    done
    grep -q '<svg width="256" height="256"' "$tree/share/icons/hicolor/scalable/apps/$app_id.svg" \
        || fail "no scalable icon of 256 units"
    [ -f "$tree/share/metainfo/$app_id.metainfo.xml" ] || fail "no metainfo"
    [ -f "$tree/share/man/man1/quorbel.1.gz" ] || fail "no manual page"
    zcat "$tree/share/man/man1/quorbel.1.gz" | grep -qF ".I \"$prefix/share/quorbel/bilder/\"" \
        || fail "the manual page does not name $prefix/share/quorbel/bilder/"
    [ -f "$tree/share/doc/quorbel/copyright" ] || fail "no copyright file"
    [ -f "$tree/share/doc/quorbel/changelog.gz" ] || fail "no changelog"

    # Without a display the program says so and ends with 1, which shows that the
    # launcher found both its folder and the program; a failed cd ends it with 2.
    local said status
    said=$(cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$tree/bin/quorbel" 2>&1)
    status=$?
    [ "$status" = 1 ] && [[ $said == "quorbel: kein Bildschirm gefunden"* ]] \
        || fail "the launcher under $prefix did not reach the program (status $status): $said"
}

# install_into ROOT PREFIX
install_into() {
    rm -rf "$1"
    DESTDIR=$1 cmake --install "$build" --prefix "$2" >"$log" 2>&1 || fail "cmake --install --prefix $2 failed"
    check_tree "$1" "$2"
    echo "ok: cmake --install --prefix $2 with DESTDIR put every file in place"
}

# silent_validator COMMAND...: the validator must pass without a word.
silent_validator() {
    "$@" >"$log" 2>&1 || fail "$* failed"
    [ ! -s "$log" ] || fail "$* had something to say"
}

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

source "$(dirname "$0")/lib/xsession.sh"

# start_and_check HOW COMMAND...: starts the program through COMMAND, from
# another folder, and checks that it runs in the installed picture folder.
start_and_check() {
    local how=$1
    shift
    "$@" 2>"$log" &
    pid=$!
    wid=$(timeout 20 xdotool search --sync --onlyvisible --all --pid "$pid" --name '^ Quorbel$' | head -n 1)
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

action=${1:?usage: install.sh tree|other-user|desktop-entry|metainfo|package|lintian|start ...}
case $action in
tree | other-user | package)
    build=$(realpath "${2:?build dir}")
    work=${3:?work dir}
    ;;
*)
    work=${2:?work dir}
    ;;
esac
mkdir -p "$work"
work=$(realpath "$work")
log=$work/$action.log
tree=$work/tree
packages=$work/package
unpacked=$work/unpacked

case $action in
tree)
    # Any prefix: the usual one, one where bin/ is on nobody's path, and one
    # with an umlaut and a blank, as a school's folders have.
    install_into "$work/opt-tree" /opt/quorbel
    install_into "$work/blank-tree" "/opt/Schüler Programme/quorbel"
    silent_validator desktop-file-validate "$work/blank-tree/opt/Schüler Programme/quorbel/share/applications/$app_id.desktop"
    install_into "$tree" /usr
    ;;
other-user)
    # An install by a user who may not write into the build tree, as
    # `sudo cmake --install build` is after a build as a user: it must write
    # nothing there. Every install rule stands in data/, whose install script
    # is the whole install but for the list of installed files that CMake's
    # own script at the top keeps in the build tree.
    [ "$(id -u)" = 0 ] || { echo "skipped: only root can install as another user"; exit 77; }
    other=nobody
    as_other=(setpriv --reuid="$other" --regid="$(id -g "$other")" --clear-groups)
    "${as_other[@]}" test ! -w "$build/data" || fail "$other may write into the build tree"
    rm -rf "$work/other-user"
    mkdir -p "$work/other-user"
    chown "$other:" "$work/other-user"
    if ! "${as_other[@]}" test -r "$build/data/cmake_install.cmake" -a -w "$work/other-user"; then
        echo "skipped: $other cannot reach the build tree (a folder above it is closed to others)"
        exit 77
    fi
    DESTDIR=$work/other-user/root "${as_other[@]}" cmake -DCMAKE_INSTALL_PREFIX=/usr -P "$build/data/cmake_install.cmake" \
        >"$log" 2>&1 || fail "$other could not install from the build tree"
    check_tree "$work/other-user/root" /usr
    echo "ok: $other installed from a build tree it cannot write into"
    ;;
desktop-entry)
    silent_validator desktop-file-validate "$tree/usr/share/applications/$app_id.desktop"
    echo "ok: desktop-file-validate has nothing to say about the installed desktop entry"
    ;;
metainfo)
    appstream_validator appstreamcli validate --pedantic --no-net "$tree/usr/share/metainfo/$app_id.metainfo.xml"
    appstream_validator appstreamcli validate-tree --pedantic --no-net "$tree/usr"
    echo "ok: appstreamcli finds no error and no warning in the installed metainfo and tree"
    ;;
package)
    rm -rf "$packages"
    cpack --config "$build/CPackConfig.cmake" -B "$packages" >"$log" 2>&1 || fail "cpack failed"
    deb=$packages/quorbel_${4:?version}_$arch.deb
    [ -f "$deb" ] || fail "cpack made no $(basename "$deb"): $(ls "$packages")"
    fields=$(dpkg-deb -f "$deb" Package Section Maintainer Depends)
    for expected in 'Package: quorbel' 'Section: education' 'Maintainer: das Quorbel-Team <kontakt@quorbel.example>'; do
        grep -qxF "$expected" <<<"$fields" || fail "the package lacks '$expected': $fields"
    done
    for dependency in libqt6widgets6 libc6 'fonts-liberation (>= 1:2) | fonts-liberation2' \
        'fonts-liberation-sans-narrow | fonts-liberation (<< 1:2)'; do
        grep -qF "$dependency" <<<"$fields" || fail "the package does not depend on $dependency: $fields"
    done
    echo "ok: cpack made $(basename "$deb"), Depends: $(dpkg-deb -f "$deb" Depends)"
    ;;
lintian)
    deb=$(ls "$packages"/quorbel_*_"$arch".deb) || fail "no package to lint"
    # Infos are shown but allowed; every error and warning fails.
    lintian --display-info --fail-on error,warning "$deb" >"$log" 2>&1
    status=$?
    grep -v '^running with root privileges' "$log"
    [ "$status" = 0 ] || fail "lintian found errors or warnings"
    ! grep -q '^[EW]:' "$log" || fail "lintian found errors or warnings"
    echo "ok: lintian reports no error and no warning"
    ;;
start)
    closer=$(realpath "${3:?close helper}")
    deb=$(ls "$packages"/quorbel_*_"$arch".deb) || fail "no package to unpack"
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
    ;;
*)
    fail "unknown action $action"
    ;;
esac
