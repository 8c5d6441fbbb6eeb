# What an install from the build tree must put in place, read as a desktop
# and a user read it; sourced by install-tree.sh and install-other-user.sh,
# after common.sh, with build set to the build tree and log to the test's log.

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

