#!/usr/bin/env bash
# The Windows program as a family or a school gets it, run under Wine in an X
# server and a Wine prefix of its own, and worked through its real window with
# xdotool, as a child at the screen would:
#   zip ZIP PICTURES-DIR
#       unpacked into a folder whose path has blanks and umlauts, and started
#       there, as Explorer starts a program: in its own folder.
#   setup SETUP PICTURES-DIR ICO SCHOOLS-PAGE
#       installed silently, started from where its Start-menu entry points and
#       in the folder the entry names, then uninstalled with the command that
#       SCHOOLS-PAGE (docs/schools.md) gives, which must return only once all
#       is removed; the prefix's files and registry must then be as they were
#       before. The setup, the Start-menu entry, "Apps" and the uninstaller
#       must show the icon ICO.
#   setup_upgrade OLD-SETUP NEW-SETUP SCHOOLS-PAGE
#       OLD installed silently, then NEW over it: one entry under "Apps", at
#       NEW's version, and exactly NEW's files; then SCHOOLS-PAGE's uninstall
#       command leaves the prefix as it was.
#   msi MSI PICTURES-DIR ICO
#       installed per machine with msiexec /qn, started from its Start-menu
#       entry and worked through, "Apps" read back, removed with msiexec /x:
#       the prefix as it was before.
#   msi_upgrade OLD-MSI NEW-MSI
#       NEW installed over OLD: one entry under "Apps", at NEW's version,
#       exactly NEW's files; removed, nothing of either left.
#   msi_downgrade OLD-MSI NEW-MSI
#       OLD refused over NEW, which stays as it was.
#   signed BUILD-DIR
#       the setup program and the MSI made again, signed with a certificate
#       made for this test only; the setup, the MSI, the program and the
#       uninstaller must pass osslsigncode's check, and the unsigned setup and
#       MSI must not.
set -uo pipefail

mode=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/xsession.sh"

xvfb_session || fail "no X server"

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
        deadline=$((SECONDS + $(time_limit 3)))
        while [ "$SECONDS" -lt "$deadline" ]; do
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
    deadline=$((SECONDS + $(time_limit 3)))
    while [ "$SECONDS" -lt "$deadline" ]; do
        answer_box_written && { written=yes; break; }
        sleep 0.2
    done
    [ -n "$written" ] || fail "the answer box is empty after a wrong answer"
    [ "$(exercise_factor)" = "$factor" ] || fail "a wrong answer changed the exercise"
    echo "ok: the wrong answer $((factor * 2 + 1)) kept exercise $factor · 2 and wrote into the box"

    for count in 1 2 3 4 5; do
        factor=$(exercise_factor) || fail "no exercise on screen before right answer $count"
        count_shot "$work/count.png"
        xdotool key --window "$wid" ctrl+a BackSpace 2>/dev/null
        xdotool type --window "$wid" --delay 30 "$((factor * 2))" 2>/dev/null
        xdotool key --window "$wid" Return 2>/dev/null
        wait_until 10 count_differs "$work/count.png" || fail "the right answer $((factor * 2)) was not counted"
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
    deadline=$((SECONDS + $(time_limit 6)))
    while [ "$SECONDS" -lt "$deadline" ]; do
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
        deadline=$((SECONDS + $(time_limit 6)))
        while [ "$SECONDS" -lt "$deadline" ]; do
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
    deadline=$((SECONDS + $(time_limit 10)))
    while [ "$SECONDS" -lt "$deadline" ]; do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the program still runs $(time_limit 10) s after Alt+F4"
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
    wid=$(window_named '^ Quorbel$' 60)
    [ -n "$wid" ] || fail "no window titled ' Quorbel' appeared"
    drive
}

# What Wine changes by itself when a program starts and when it restarts,
# seen once after it has settled, so that only what the package changed is
# left in the comparison.
wine_start_and_restart() {
    wine cmd /c exit >>"$work/stderr.txt" 2>&1
    wineserver -w
    wine wineboot -r >>"$work/stderr.txt" 2>&1
    wineserver -w
}
prefix_before() {
    wine_start_and_restart
    python3 "$here/wineprefix.py" snapshot "$WINEPREFIX" "$work/before.json"
    wine_start_and_restart
    python3 "$here/wineprefix.py" snapshot "$WINEPREFIX" "$work/control.json"
}

# prefix_as_before WHAT [ALLOWED]: the prefix's files and registry are as
# prefix_before found them, but for the lines of the file ALLOWED.
prefix_as_before() {
    wineserver -w
    python3 "$here/wineprefix.py" snapshot "$WINEPREFIX" "$work/after.json"
    python3 "$here/wineprefix.py" compare "$work/before.json" "$work/control.json" "$work/after.json" \
        >"$work/left.txt"
    if [ -n "${2:-}" ]; then
        grep -vxF -f "$2" "$work/left.txt" >"$work/left-unexpected.txt"
    else
        cp "$work/left.txt" "$work/left-unexpected.txt"
    fi
    [ -s "$work/left-unexpected.txt" ] && { cat "$work/left-unexpected.txt" >&2; fail "$1 left the prefix changed"; }
    echo "ok: $1; the prefix's files and registry are as before"
}

installed="$WINEPREFIX/drive_c/Program Files/Quorbel"

# apps_entry VERSION: "Apps" has one entry named Quorbel, at VERSION; its key
# is then $app_key.
apps_entry() {
    wineserver -w
    python3 "$here/wineprefix.py" apps "$WINEPREFIX" Quorbel >"$work/apps.txt"
    [ "$(wc -l <"$work/apps.txt")" = 1 ] || { cat "$work/apps.txt" >&2; fail "Apps has $(wc -l <"$work/apps.txt") entries for Quorbel, not one"; }
    IFS=$'\t' read -r app_key app_version <"$work/apps.txt"
    [ "$app_version" = "$1" ] || fail "Apps shows Quorbel $app_version, not $1"
    echo "ok: Apps has one entry for Quorbel, at version $1 ($app_key)"
}

# staged PACKAGE KIND: the folder CPack packed PACKAGE (a setup or an MSI) from.
staged() {
    local name folder
    name=$(basename "${1%.*}")
    folder=$(ls -d "$(dirname "$1")"/_CPack_Packages/*/"$2/$name" 2>/dev/null | head -n 1)
    [ -d "$folder" ] || fail "no staged files of $1"
    echo "$folder"
}

# installed_as STAGED-DIR [FILE-ALSO-INSTALLED]...: Program Files\Quorbel holds
# exactly the files of STAGED-DIR, byte for byte, and those named.
installed_as() {
    local staged_dir=$1 extra
    shift
    diff -r $(for extra in "$@"; do printf -- '-x %s ' "$extra"; done) "$staged_dir" "$installed" >"$work/diff.txt" \
        || { head -n 20 "$work/diff.txt" >&2; fail "Program Files\\Quorbel does not hold what $(basename "$staged_dir") holds"; }
    for extra in "$@"; do
        [ -f "$installed/$extra" ] || fail "Program Files\\Quorbel has no $extra"
    done
}

# gone_of OLD-STAGED NEW-STAGED: the files OLD has and NEW has not, none of
# which may be installed; there must be some, or the test shows nothing.
gone_of() {
    (cd "$1" && find . -type f | sort) >"$work/old.files"
    (cd "$2" && find . -type f | sort) >"$work/new.files"
    comm -23 "$work/old.files" "$work/new.files" >"$work/dropped.files"
    [ -s "$work/dropped.files" ] || fail "the newer package lacks no file of the older one"
    while read -r dropped; do
        [ -e "$installed/$dropped" ] && fail "${dropped#./}, which only the older package has, is still installed"
    done <"$work/dropped.files"
    echo "ok: none of the $(wc -l <"$work/dropped.files") files that only the older package has is left" \
        "($(sed 's|^\./||' "$work/dropped.files" | paste -sd' '))"
}

# msi_property MSI NAME: a value of the package's Property table.
msi_property() {
    msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' -v name="$2" '$1 == name { print $2 }'
}

# msi_install MSI LOG: msiexec installs MSI silently; status 0, or 3010 where
# Windows asks for a restart. The status is in $status.
msi_install() {
    wine msiexec /i "$(win_path "$1")" /qn /l*v "$(win_path "$2")" >>"$work/stderr.txt" 2>&1
    status=$?
    [ "$status" = 0 ] || [ "$status" = 3010 ]
}

# Windows Installer's own books, made at its first install: the folder where it
# keeps the packages and icons of what is installed, and the keys it files
# them under, which stay behind empty once the last product went.
msi_books=$work/msi-books.txt
cat >"$msi_books" <<'BOOKS'
file left behind: C:\windows/Installer
system key left behind: [Software\\Classes\\Installer\\Features]
system key left behind: [Software\\Classes\\Installer\\Products]
system key left behind: [Software\\Classes\\Installer\\UpgradeCodes]
system key left behind: [Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UpgradeCodes]
system key left behind: [Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Components]
system key left behind: [Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products]
BOOKS

# msi_remove MSI: msiexec removes the product of MSI silently, by its code.
msi_remove() {
    local product
    product=$(msi_property "$1" ProductCode)
    wine msiexec /x "$product" /qn /l*v "$(win_path "$work/remove.log")" >>"$work/stderr.txt" 2>&1 \
        || fail "msiexec /x $product /qn failed with status $?"
    [ -e "$installed" ] && fail "Program Files\\Quorbel is still there after msiexec /x"
    echo "ok: msiexec /x $product /qn removed it"
}

# start_menu_link: the Start-menu entry Quorbel.lnk, for all users or, where
# Wine puts a per-machine MSI's, the user's.
start_menu_link() {
    find "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu" \
        "$WINEPREFIX/drive_c/users/"*/AppData/Roaming/Microsoft/Windows/Start\ Menu \
        -name 'Quorbel.lnk' 2>/dev/null | head -n 1
}

# read_link LINK: the entry's target, working folder and icon location into
# $target, $folder and $link_icon; the folder must be Program Files\Quorbel
# with the pictures, $unix_folder.
read_link() {
    { read -r target; read -r folder; read -r link_icon; } < <(python3 "$here/shelllink.py" "$1" | tr -d '\r') \
        || fail "cannot read $1"
    unix_folder=$(winepath -u "$folder" 2>/dev/null)
    [ -d "$unix_folder/bilder" ] || fail "the entry's working folder $folder holds no bilder/"
    [ "$(find "$unix_folder/bilder" -name '*.bmp' | wc -l)" = 97 ] || fail "the installed bilder/ does not hold 97 pictures"
    case $folder in 'C:\Program Files\'*) ;; *) fail "installed into $folder, not into Program Files" ;; esac
    [ "$(realpath "$unix_folder")" = "$(realpath "$installed")" ] || fail "the entry starts in $folder, not in Quorbel's folder"
    echo "ok: the Start-menu entry starts $target in $folder"
}

# readme_uninstall SCHOOLS-PAGE: the silent uninstall exactly as that page
# gives it to schools, run as a deployment script runs it; it must return only once the
# program's folder and its "Apps" entry are gone.
readme_uninstall() {
    local line started
    line=$(grep -m1 -F '"C:\Program Files\Quorbel\Uninstall.exe" /S _?=' "$1" | sed 's/^ *//')
    [ -n "$line" ] || fail "$1 gives no silent uninstall command"
    printf '%s\r\nexit /b %%ERRORLEVEL%%\r\n' "$line" >"$work/uninstall.cmd"
    started=$SECONDS
    wine cmd /c "$(win_path "$work/uninstall.cmd")" >>"$work/stderr.txt" 2>&1 \
        || fail "the schools' page's uninstall command failed with status $?"
    # Nothing waits here for Wine's programs to end: what is not done now
    # would be done too late for a deployment script too.
    [ -e "$installed" ] && fail "the schools' page's uninstall command returned before Program Files\\Quorbel was gone"
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorbel' >/dev/null 2>&1 \
        && fail "the schools' page's uninstall command returned before Quorbel's Apps entry was gone"
    ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Local/Temp/~nsu* 2>/dev/null \
        && fail "the uninstaller left a copy of itself in the temporary folder"
    echo "ok: the schools' page's uninstall command returned after $((SECONDS - started)) s, with all removed: $line"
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
    readme=$(realpath "$5")
    shows_icon "$setup" "the setup program"
    echo "ok: the setup program shows the program's icon, $(icon_sizes "$ico")"
    prefix_before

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
    read_link "$link"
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
    [ "$uninstaller" = 'C:\Program Files\Quorbel\Uninstall.exe' ] || fail "Apps uninstalls with $uninstaller"
    readme_uninstall "$readme"
    # (Wine writes its registry to disk only once its server ends.)
    prefix_as_before "uninstalled silently, with no restart"
    ;;
setup_upgrade)
    old=$(realpath "$2")
    new=$(realpath "$3")
    readme=$(realpath "$4")
    prefix_before
    wine "$old" /S >>"$work/stderr.txt" 2>&1 || fail "the silent setup of $(basename "$old") failed"
    wine "$new" /S >>"$work/stderr.txt" 2>&1 || fail "the silent setup of $(basename "$new") over it failed"
    echo "ok: $(basename "$new") /S installed over $(basename "$old")"
    new_version=$(sed -n 's/^quorbel-\([0-9.]*\)-windows.*/\1/p' <<<"$(basename "$new")")
    apps_entry "$new_version"
    old_staged=$(staged "$old" NSIS) && new_staged=$(staged "$new" NSIS) || exit 1
    installed_as "$new_staged" Uninstall.exe
    echo "ok: Program Files\\Quorbel holds exactly the files of $(basename "$new"), and its uninstaller"
    gone_of "$old_staged" "$new_staged"
    readme_uninstall "$readme"
    prefix_as_before "uninstalled silently after the upgrade"
    ;;
msi)
    msi=$(realpath "$2")
    cp -r "$3" "$work/bilder"
    ico=$(realpath "$4")
    product=$(msi_property "$msi" ProductCode)
    version=$(msi_property "$msi" ProductVersion)
    prefix_before
    msi_install "$msi" "$work/install.log" || { tail -n 30 "$work/install.log" | tr -d '\0' >&2; fail "msiexec /i /qn failed with status $status"; }
    echo "ok: msiexec /i $(basename "$msi") /qn installed it, status $status"
    [ -f "$installed/quorbel.exe" ] || fail "nothing was installed into Program Files\\Quorbel"
    staged_files=$(staged "$msi" External) || exit 1
    installed_as "$staged_files"
    echo "ok: Program Files\\Quorbel holds exactly the package's files"
    apps_entry "$version"
    [ "$app_key" = "$product" ] || fail "Apps lists Quorbel under $app_key, not under its ProductCode $product"
    key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
    wine reg query "$key" >"$work/uninstall.txt" 2>>"$work/stderr.txt" || fail "no entry $key"
    tr -d '\r' <"$work/uninstall.txt" >"$work/uninstall.clean"
    value() {
        sed -n "s/^ *$1 *REG_[A-Z_]* *//p" "$work/uninstall.clean"
    }
    [ "$(value Publisher)" = "das Quorbel-Team" ] || fail "Apps shows the publisher '$(value Publisher)'"
    [ "$(value NoModify)" = 0x1 ] && [ "$(value NoRepair)" = 0x1 ] \
        || fail "Apps offers Modify or Repair (NoModify $(value NoModify), NoRepair $(value NoRepair))"
    # Windows shows the package's ARPSIZE as EstimatedSize; Wine 8 files it
    # as a string "Size" and leaves EstimatedSize 0.
    size=$(value EstimatedSize)
    size=$((${size:-0}))
    [ "$size" -gt 0 ] || size=$(value Size)
    [ -n "$size" ] && [ "$size" -gt 1000 ] || fail "the size under Apps is ${size:-missing}"
    echo "ok: Apps shows $(value DisplayName) $(value DisplayVersion) by $(value Publisher), $size KiB, no Modify or Repair"
    # Windows keeps the package's icon where Installer\{ProductCode} is and
    # names it as DisplayIcon; Wine 8 keeps it there and names it nowhere.
    shown=$(value DisplayIcon)
    shown=${shown%,*}
    shown=${shown:-C:\\windows\\Installer\\$product\\quorbel.ico}
    cmp -s "$(winepath -u "$shown" 2>/dev/null)" "$ico" || fail "Apps has not the program's icon at $shown"
    echo "ok: Apps shows the program's icon, $shown"
    link=$(start_menu_link)
    [ -n "$link" ] || fail "the MSI made no Start-menu entry Quorbel.lnk"
    read_link "$link"
    [ "$(realpath "$(winepath -u "$target" 2>/dev/null)")" = "$(realpath "$installed/quorbel.exe")" ] \
        || fail "the Start-menu entry starts $target, not the installed quorbel.exe"
    run_in "$unix_folder" "$target"
    msi_remove "$msi"
    prefix_as_before "removed silently" "$msi_books"
    ;;
msi_upgrade)
    old=$(realpath "$2")
    new=$(realpath "$3")
    [ "$(msi_property "$old" UpgradeCode)" = "$(msi_property "$new" UpgradeCode)" ] \
        || fail "the two packages have different UpgradeCodes"
    [ "$(msi_property "$old" ProductCode)" != "$(msi_property "$new" ProductCode)" ] \
        || fail "the two versions have the same ProductCode"
    prefix_before
    msi_install "$old" "$work/old.log" || fail "msiexec /i $(basename "$old") /qn failed with status $status"
    msi_install "$new" "$work/new.log" || { tail -n 30 "$work/new.log" | tr -d '\0' >&2; fail "msiexec /i $(basename "$new") /qn over it failed with status $status"; }
    echo "ok: msiexec /i $(basename "$new") /qn installed over $(basename "$old"), status $status"
    apps_entry "$(msi_property "$new" ProductVersion)"
    [ "$app_key" = "$(msi_property "$new" ProductCode)" ] || fail "Apps lists $app_key, not the newer package"
    old_staged=$(staged "$old" External) && new_staged=$(staged "$new" External) || exit 1
    installed_as "$new_staged"
    echo "ok: Program Files\\Quorbel holds exactly the files of $(basename "$new")"
    gone_of "$old_staged" "$new_staged"
    msi_remove "$new"
    prefix_as_before "the newer package removed, nothing of either is left" "$msi_books"
    ;;
msi_downgrade)
    old=$(realpath "$2")
    new=$(realpath "$3")
    # The refusal as the package carries it (msiinfo reads its code page).
    msiinfo export "$old" LaunchCondition | tr -d '\r' >"$work/conditions.txt"
    refusal=$(awk -F '\t' '$1 == "NOT WIX_DOWNGRADE_DETECTED" { print $2 }' "$work/conditions.txt")
    case $refusal in
    *"neuere Version von Quorbel"*"ältere Version"*) ;;
    *) cat "$work/conditions.txt" >&2; fail "the package has no German refusal of a downgrade" ;;
    esac
    msi_install "$new" "$work/new.log" || fail "msiexec /i $(basename "$new") /qn failed with status $status"
    # Windows Installer ends a refused installation with 1603; Wine 8's
    # msiexec with 67. Either way it is no success.
    msi_install "$old" "$work/old.log" && fail "$(basename "$old") was installed over $(basename "$new"), status $status"
    tr -d '\0' <"$work/old.log" >"$work/old.clean"
    grep -qF "WIX_DOWNGRADE_DETECTED = $(msi_property "$new" ProductCode)" "$work/old.clean" \
        || fail "msiexec refused $(basename "$old") with status $status, but not for the newer version installed"
    echo "ok: msiexec refused $(basename "$old") over $(basename "$new") (status $status): $refusal"
    apps_entry "$(msi_property "$new" ProductVersion)"
    new_staged=$(staged "$new" External) || exit 1
    installed_as "$new_staged"
    echo "ok: $(basename "$new") stays installed as it was"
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
    echo "usage: wine.sh zip ZIP PICTURES-DIR | setup SETUP PICTURES-DIR ICO SCHOOLS-PAGE" \
        "| setup_upgrade OLD-SETUP NEW-SETUP SCHOOLS-PAGE | msi MSI PICTURES-DIR ICO | msi_upgrade OLD-MSI NEW-MSI" \
        "| msi_downgrade OLD-MSI NEW-MSI | signed BUILD-DIR" >&2
    exit 2
    ;;
esac
