#!/usr/bin/env bash
# The Windows program as a family or a school gets it, run under Wine in an X
# server and a Wine prefix of its own, and worked through its real window with
# xdotool, as a child at the screen would:
#   zip ZIP PICTURES-DIR
#       unpacked into a folder whose path has blanks and umlauts, and started
#       there, as Explorer starts a program: in its own folder.
#   setup SETUP PICTURES-DIR ICO
#       installed silently, started from where its Start-menu entry points and
#       in the folder the entry names, then uninstalled silently; the prefix's
#       files and registry must then be as they were before. The setup, the
#       Start-menu entry, "Apps" and the uninstaller must show the icon ICO.
#   signed BUILD-DIR
#       the setup program and the MSI made again, signed with a certificate
#       made for this test only; the setup, the MSI, the program and the
#       uninstaller must pass osslsigncode's check, and the unsigned setup and
#       MSI must not.
set -uo pipefail

mode=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xsession.sh"

work=$(mktemp -d)
pid= xvfb=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work" || fail "no X server"

# Wine names files by the locale's character set: without a UTF-8 one,
# "Schüler Programme" would not be the folder's name.
export LC_ALL=C.UTF-8
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# No Mono and no Gecko: nothing here needs them, and Wine would ask to
# download them. No menu entries of this machine's desktop for what the setup
# puts into the Start menu: Wine would write them into the home folder.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine wineboot -i >>"$work/stderr.txt" 2>&1 || fail "wineboot could not make a Wine prefix"
wineserver -w

# win_path UNIX-PATH: the same file as a Windows program sees it.
win_path() {
    winepath -w "$1" 2>/dev/null
}

# The client area's place inside the X window: Wine draws the frame of a
# window itself where no window manager does, so the client starts below its
# title bar. Found where the start picture is, near where it belongs.
client_origin() {
    local picture=$1 w h x y found
    read -r w h < <(identify -format '%w %h\n' "$picture")
    x=$((16 + (400 - w) / 2))
    y=$((280 + (220 - h) / 2))
    for _ in $(seq 50); do
        import -window "$wid" "$work/shot.png" 2>/dev/null
        convert "$work/shot.png" -crop "$((w + 16))x$((h + 48))+$x+$y" +repage "$work/area.png"
        found=$(compare -metric AE -subimage-search "$work/area.png" "$picture" null: 2>&1 | sed -n 's/^0\( (0)\)\{0,1\} @ \([0-9]*\),\([0-9]*\)$/\2 \3/p')
        if [ -n "$found" ]; then
            read -r dx dy <<<"$found"
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# shows PICTURE LEFT TOP BOX-WIDTH BOX-HEIGHT: waits until the client area
# shows PICTURE centred in that box.
shows() {
    screen_matches "$1" $(($2 + dx)) $(($3 + dy)) "$4" "$5" yes
}

# answer_box_written: whether the answer box shows any text (dark pixels on
# its yellow).
answer_box_written() {
    import -window "$wid" "$work/shot.png" 2>/dev/null
    [ "$(convert "$work/shot.png" -crop "93x73+$((490 + dx))+$((442 + dy))" +repage -fill white -fuzz 10% \
        -opaque yellow -threshold 50% -negate -format '%[fx:mean>0]' info:)" = 1 ]
}

click() {
    xdotool mousemove --window "$wid" $(($1 + dx)) $(($2 + dy)) click 1
}

licence_dialog() {
    xdotool search --onlyvisible --name '^Lizenzbedingungen$' 2>/dev/null | head -n 1
}

# close_licence DIALOG: Escape closes the licence dialog, and the program goes on.
# A key sent before the dialog has the focus goes nowhere, so Escape is
# pressed again, as a person would, until it closes or three went unanswered.
close_licence() {
    for _ in 1 2 3; do
        xdotool windowfocus --sync "$1" 2>/dev/null
        xdotool key --window "$1" Escape 2>/dev/null
        for _ in $(seq 15); do
            [ -z "$(licence_dialog)" ] && break 2
            sleep 0.2
        done
    done
    [ -z "$(licence_dialog)" ] || fail "Escape did not close the licence dialog"
    kill -0 "$pid" 2>/dev/null || fail "closing the licence dialog ended the program"
}

# drive: the program's window is $wid, its process $pid. Start, a whole block
# of five with a wrong answer among them, the reward, Weiter, Stop, the
# licence from the footer and with F1, each closed with Escape, then the window
# closed.
drive() {
    local factor count
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    echo "ok: window ' Quorbel' at $X,$Y, ${WIDTH}x$HEIGHT"
    client_origin "$work/bilder/bild_start_1x1.bmp" || fail "the start picture is not on screen"
    echo "ok: the start picture is on screen, the client area at +$dx+$dy of the window"

    # The table 1x2 is chosen; Start begins its run.
    click 85 556
    factor=$(exercise_factor) || fail "Start did not bring an exercise picture of table 2"
    echo "ok: Start brought exercise $factor · 2 with its picture"

    # A wrong answer leaves the exercise on screen and says "??" in the box.
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool type --window "$wid" --delay 30 "$((factor * 2 + 1))" 2>/dev/null
    xdotool key --window "$wid" Return 2>/dev/null
    local written=
    for _ in $(seq 15); do
        answer_box_written && { written=yes; break; }
        sleep 0.2
    done
    [ -n "$written" ] || fail "the answer box is empty after a wrong answer"
    [ "$(exercise_factor)" = "$factor" ] || fail "a wrong answer changed the exercise"
    echo "ok: the wrong answer $((factor * 2 + 1)) kept exercise $factor · 2 and wrote into the box"

    for count in 1 2 3 4 5; do
        factor=$(exercise_factor) || fail "no exercise on screen before right answer $count"
        xdotool key --window "$wid" ctrl+a BackSpace 2>/dev/null
        xdotool type --window "$wid" --delay 30 "$((factor * 2))" 2>/dev/null
        xdotool key --window "$wid" Return 2>/dev/null
        sleep 0.4
    done
    shows "$work/bilder/bilder_richtige_05.bmp" 16 280 400 220 || fail "five right answers did not bring the first reward"
    echo "ok: five right answers brought the reward picture"

    click 85 556
    factor=$(exercise_factor) || fail "Weiter did not bring the next exercise"
    echo "ok: Weiter brought exercise $factor · 2"

    click 333 556
    shows "$work/bilder/bild_start_1x1.bmp" 16 280 400 220 || fail "Stop did not bring the start picture back"
    echo "ok: Stop brought the start picture back"

    # The footer line opens the licence too.
    click 120 622
    local dialog=
    for _ in $(seq 30); do
        dialog=$(licence_dialog)
        [ -n "$dialog" ] && break
        sleep 0.2
    done
    [ -n "$dialog" ] || fail "a click on the footer did not open 'Lizenzbedingungen'"
    close_licence "$dialog"
    echo "ok: the footer opened 'Lizenzbedingungen', and Escape closed it"

    dialog=
    for _ in 1 2 3; do
        xdotool windowfocus --sync "$wid" 2>/dev/null
        xdotool key --window "$wid" F1 2>/dev/null
        for _ in $(seq 30); do
            dialog=$(licence_dialog)
            [ -n "$dialog" ] && break 2
            sleep 0.2
        done
    done
    [ -n "$dialog" ] || fail "F1 did not open 'Lizenzbedingungen'"
    close_licence "$dialog"
    echo "ok: F1 opened 'Lizenzbedingungen', Escape closed it, and the program goes on"

    # Alt+F4, the close box of the keyboard, ends the program.
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool key --window "$wid" alt+F4 2>/dev/null
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the program still runs 10 s after Alt+F4"
    wait "$pid"
    local status=$?
    pid=
    [ "$status" = 0 ] || fail "the program ended with status $status"
    echo "ok: Alt+F4 ended the program with status 0"
}

# icon_of FILE: the icon a program file carries, put back together as an icon
# file on standard output, as wrestool reads it out of the program.
icon_of() {
    wrestool -x -t14 "$1" 2>>"$work/stderr.txt"
}

# icon_sizes ICO: each image's width x height x bits, smallest first.
icon_sizes() {
    icotool -l "$1" 2>>"$work/stderr.txt" \
        | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=\([0-9]*\).*/\1x\2x\3/p' | sort -n | paste -sd' '
}

# shows_icon FILE WHAT: FILE, a program, carries the sizes of the icon file
# $ico; makensis orders the images of its own programs' icon as it likes, so
# the setup and the uninstaller are held to the sizes, the program to the
# bytes.
shows_icon() {
    icon_of "$1" >"$work/shown.ico" || fail "$2 carries no icon"
    [ "$(icon_sizes "$work/shown.ico")" = "$(icon_sizes "$ico")" ] \
        || fail "$2 shows an icon of $(icon_sizes "$work/shown.ico"), not the program's $(icon_sizes "$ico")"
}

# run_in FOLDER PROGRAM: starts PROGRAM (a Windows path) in FOLDER (a Unix
# path) and drives it.
run_in() {
    (cd "$1" && exec wine "$2") >>"$work/stderr.txt" 2>&1 &
    pid=$!
    wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^ Quorbel$' | head -n 1)
    [ -n "$wid" ] || fail "no window titled ' Quorbel' appeared"
    drive
}

case $mode in
zip)
    zip=$(realpath "$2")
    cp -r "$3" "$work/bilder"
    folder="$WINEPREFIX/drive_c/users/Public/Desktop/Schüler Programme"
    mkdir -p "$folder"
    (cd "$folder" && unzip -q "$zip") || fail "cannot unpack $zip"
    program=$(find "$folder" -name quorbel.exe | head -n 1)
    [ -n "$program" ] || fail "the zip holds no quorbel.exe"
    [ "$(find "$(dirname "$program")/bilder" -name '*.bmp' | wc -l)" = 97 ] || fail "the zip's bilder/ does not hold 97 pictures"
    echo "ok: unpacked into $(win_path "$(dirname "$program")")"
    run_in "$(dirname "$program")" "$(win_path "$program")"
    ;;
setup)
    setup=$(realpath "$2")
    cp -r "$3" "$work/bilder"
    ico=$(realpath "$4")
    shows_icon "$setup" "the setup program"
    echo "ok: the setup program shows the program's icon, $(icon_sizes "$ico")"
    # What Wine changes by itself when a program starts and when it restarts,
    # seen once after it has settled, so that only what the setup changed is
    # left in the comparison.
    wine_start_and_restart() {
        wine cmd /c exit >>"$work/stderr.txt" 2>&1
        wineserver -w
        wine wineboot -r >>"$work/stderr.txt" 2>&1
        wineserver -w
    }
    wine_start_and_restart
    python3 "$here/wineprefix.py" snapshot "$WINEPREFIX" "$work/before.json"
    wine_start_and_restart
    python3 "$here/wineprefix.py" snapshot "$WINEPREFIX" "$work/control.json"

    wine "$setup" /S >>"$work/stderr.txt" 2>&1 || fail "the silent setup failed"
    wineserver -w
    key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorbel'
    wine reg query "$key" >"$work/uninstall.txt" 2>>"$work/stderr.txt" || fail "no uninstaller under $key"
    tr -d '\r' <"$work/uninstall.txt" >"$work/uninstall.clean"
    for value in DisplayName DisplayVersion Publisher EstimatedSize UninstallString; do
        grep -q "^ *$value " "$work/uninstall.clean" || fail "$key has no $value"
    done
    size=$(sed -n 's/^ *EstimatedSize *REG_DWORD *0x\([0-9a-f]*\)$/\1/p' "$work/uninstall.clean")
    [ -n "$size" ] && [ "$((16#$size))" -gt 1000 ] || fail "the size under Apps is ${size:-missing}"
    echo "ok: the uninstaller is registered: $(grep -E '^ *(DisplayName|DisplayVersion|Publisher) ' "$work/uninstall.clean" \
        | awk '{ $2=""; print }' | tr -s ' ' | paste -sd,) and $((16#$size)) KiB"

    link=$(find "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu" -name 'Quorbel.lnk' | head -n 1)
    [ -n "$link" ] || fail "the setup made no Start-menu entry Quorbel.lnk"
    { read -r target; read -r folder; read -r link_icon; } < <(python3 "$here/shelllink.py" "$link" | tr -d '\r') \
        || fail "cannot read $link"
    unix_folder=$(winepath -u "$folder" 2>/dev/null)
    [ -d "$unix_folder/bilder" ] || fail "the entry's working folder $folder holds no bilder/"
    [ "$(find "$unix_folder/bilder" -name '*.bmp' | wc -l)" = 97 ] || fail "the installed bilder/ does not hold 97 pictures"
    case $folder in 'C:\Program Files\'*) ;; *) fail "installed into $folder, not into Program Files" ;; esac
    echo "ok: the Start-menu entry starts $target in $folder"
    # The entry shows its own icon location, or where there is none, its
    # target's; "Apps" shows DisplayIcon. Each must be the installed program,
    # and that must carry the icon drawn.
    program=$(realpath "$(winepath -u "$target" 2>/dev/null)")
    [ "$(basename "$program")" = quorbel.exe ] || fail "the Start-menu entry starts $target, not quorbel.exe"
    # (wrestool pads what it writes: the generator's bytes come first.)
    icon_of "$program" | cmp -s -n "$(stat -c %s "$ico")" - "$ico" \
        || fail "the installed $target does not carry the program's icon"
    shown=${link_icon:-$target}
    [ "$(realpath "$(winepath -u "$shown" 2>/dev/null)")" = "$program" ] \
        || fail "the Start-menu entry shows the icon of $shown, not of $target"
    display_icon=$(sed -n 's/^ *DisplayIcon *REG_SZ *//p' "$work/uninstall.clean")
    display_file=${display_icon%,*}
    display_file=${display_file//\"/}
    [ -n "$display_file" ] || fail "$key has no DisplayIcon"
    [ "$(realpath "$(winepath -u "$display_file" 2>/dev/null)")" = "$program" ] \
        || fail "Apps shows the icon of $display_icon, not of $target"
    echo "ok: the Start-menu entry and Apps show the icon of $target ($display_icon)"
    run_in "$unix_folder" "$target"

    uninstaller=$(sed -n 's/^ *UninstallString *REG_SZ *"\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$work/uninstall.clean")
    shows_icon "$(winepath -u "$uninstaller" 2>/dev/null)" "the uninstaller $uninstaller"
    echo "ok: the uninstaller shows the program's icon"
    wine "$uninstaller" /S >>"$work/stderr.txt" 2>&1 || fail "the silent uninstall failed"
    # The uninstaller runs from a copy of itself in the temporary folder, which
    # is still at work when the one started returns, and which Windows deletes
    # with its folder at the next restart: so the prefix is compared after one.
    wineserver -w
    wine wineboot -r >>"$work/stderr.txt" 2>&1
    wineserver -w
    python3 "$here/wineprefix.py" snapshot "$WINEPREFIX" "$work/after.json"
    python3 "$here/wineprefix.py" compare "$work/before.json" "$work/control.json" "$work/after.json" \
        >"$work/left.txt" || { cat "$work/left.txt" >&2; fail "the uninstall left the prefix changed"; }
    echo "ok: uninstalled silently; the prefix's files and registry are as before the setup"
    ;;
signed)
    build=$(realpath "$2")
    for unsigned in "$build"/quorbel-*-windows-x64*.exe "$build"/quorbel-*-windows-x64*.msi; do
        [ -f "$unsigned" ] || fail "no $unsigned"
        if osslsigncode verify -in "$unsigned" >/dev/null 2>&1; then
            fail "$(basename "$unsigned"), made without a certificate, is signed"
        fi
    done
    # A certificate for this test only, its key under a passphrase.
    keys=$work/keys
    mkdir -m 700 "$keys"
    printf '%s\n' "nur-fuer-diesen-test-$RANDOM$RANDOM" >"$keys/pass"
    openssl req -x509 -newkey rsa:3072 -sha256 -days 2 -subj "/CN=Quorbel Testsignatur" \
        -addext "extendedKeyUsage=codeSigning" -keyout "$keys/key.pem" -out "$keys/cert.pem" \
        -passout "file:$keys/pass" 2>>"$work/stderr.txt" || fail "cannot make a certificate"
    QUORBEL_SIGN_CERT=$keys/cert.pem QUORBEL_SIGN_KEY=$keys/key.pem QUORBEL_SIGN_PASS_FILE=$keys/pass \
        cpack --config "$build/CPackConfig.cmake" -G "NSIS;External" -B "$work/out" >"$work/cpack.log" 2>&1 \
        || { tail -n 30 "$work/cpack.log" >&2; fail "cpack could not make the signed setup and MSI"; }
    grep -rlF -f "$keys/pass" "$work/out" "$work/cpack.log" && fail "the passphrase was written down"
    signed=$(ls "$work"/out/quorbel-*-windows-x64*.exe | head -n 1)
    signed_msi=$(ls "$work"/out/quorbel-*-windows-x64*.msi | head -n 1)
    verify() {
        osslsigncode verify -CAfile "$keys/cert.pem" -in "$1" >"$work/verify.txt" 2>&1 \
            && grep -q 'Signature verification: ok' "$work/verify.txt" \
            || { cat "$work/verify.txt" >&2; fail "$2 does not pass osslsigncode verify"; }
        echo "ok: $2 is signed by 'Quorbel Testsignatur'"
    }
    verify "$signed" "the setup program"
    verify "$signed_msi" "the MSI"
    wine "$signed" /S >>"$work/stderr.txt" 2>&1 || fail "the signed setup does not install"
    wineserver -w
    installed="$WINEPREFIX/drive_c/Program Files/Quorbel"
    verify "$installed/quorbel.exe" "the installed program"
    verify "$installed/Uninstall.exe" "the installed uninstaller"
    ;;
*)
    echo "usage: wine.sh zip ZIP PICTURES-DIR | setup SETUP PICTURES-DIR ICO | signed BUILD-DIR" >&2
    exit 2
    ;;
esac
