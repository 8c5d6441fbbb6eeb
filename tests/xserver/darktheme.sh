#!/usr/bin/env bash
# Starts the real program under a dark desktop, works it through every screen
# and the licence dialog and measures each text's contrast in the screenshots:
# at least 4.5:1. Before any of that, the window's ground says which palette Qt
# took.
#   darktheme.sh [--gtk-theme THEME] PROGRAM PICTURES-DIR [SHOTS-DIR]
#       GNOME's dark theme: Qt's GTK platform theme with Adwaita dark, or with
#       THEME (GTK_THEME's form, Adwaita:dark unless given). The window must be
#       dark: a light one means the theme was not applied, and the contrast
#       of a light window says nothing of the dark one.
#   darktheme.sh --wine QT-VERSION ZIP PICTURES-DIR [SHOTS-DIR]
#       the Windows program from its zip under Wine, told to look like Windows
#       11 in dark mode (Apps and system dark). Qt 6.8 and later follow that
#       mode by themselves, so there the window must be dark as well.
set -uo pipefail

wine_qt= gtk_theme=Adwaita:dark
case $1 in
--wine)
    wine_qt=$2
    shift 2
    ;;
--gtk-theme)
    gtk_theme=$2
    shift 2
    ;;
esac
program=$(realpath "$1")
pictures=$(realpath "$2")
shots=${3:+$(realpath "$3")}
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../lib/xsession.sh"
xvfb_session || fail "no X server"
cp -r "$pictures" "$work/bilder"

# must_be_dark: whether Qt's palette here has to be a dark one.
if [ -z "$wine_qt" ]; then
    export QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=$gtk_theme QT_NO_XDG_DESKTOP_PORTAL=1
    cd "$work" || fail "cannot enter $work"
    "$program" 2>"$work/stderr.txt" &
    pid=$!
    desktop="GTK_THEME=$gtk_theme"
    must_be_dark=yes
else
    # Wine names files by the locale's character set; no Mono, no Gecko and no
    # menu entries of this machine's desktop, as in wine.sh.
    export LC_ALL=C.UTF-8 WINEPREFIX=$work/prefix WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    wine wineboot -i >>"$work/stderr.txt" 2>&1 || fail "wineboot could not make a Wine prefix"
    # Wine's default Windows 10 leaves the dark setting unread by Qt 6.8's
    # Windows 11 style; as Windows 11 it reads it. Wine 8 knows no Windows 11,
    # and Qt 6.4 ignores the setting on either.
    windows=11
    wine winecfg -v win11 >>"$work/stderr.txt" 2>&1 || windows=10
    for value in AppsUseLightTheme SystemUsesLightTheme; do
        wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize' \
            /v "$value" /t REG_DWORD /d 0 /f >>"$work/stderr.txt" 2>&1 || fail "cannot set $value"
    done
    wineserver -w
    mkdir "$work/app"
    (cd "$work/app" && unzip -q "$program") || fail "cannot unpack $program"
    exe=$(find "$work/app" -name quorbel.exe | head -n 1)
    [ -n "$exe" ] || fail "the zip holds no quorbel.exe"
    (cd "$(dirname "$exe")" && exec wine "$(winepath -w "$exe")") >>"$work/stderr.txt" 2>&1 &
    pid=$!
    desktop="Wine's Windows $windows in dark mode, Qt $wine_qt"
    must_be_dark=no
    qt_major=${wine_qt%%.*} qt_minor=${wine_qt#*.}
    qt_minor=${qt_minor%%.*}
    if [ "$qt_major" -gt 6 ] || { [ "$qt_major" = 6 ] && [ "$qt_minor" -ge 8 ]; }; then
        [ "$windows" = 11 ] || fail "this Wine cannot play Windows 11, whose dark mode Qt $wine_qt follows"
        must_be_dark=yes
    fi
fi
wid=$(window_named '^ Quorbel$' 60)
[ -n "$wid" ] || fail "no window titled ' Quorbel' appeared"
xdotool windowfocus --sync "$wid"

client_origin "$work/bilder/bild_start_1x1.bmp" || fail "the start picture is not on screen"
echo "the client area starts at +$dx+$dy of the window"

# The form's own ground, beside the table choice, in the screenshot that showed
# the start picture: the window is painted, with the palette Qt took.
ground=$(convert "$work/shot.png" -crop "1x1+$((dx + 8))+$((dy + 8))" \
    -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:)
IFS=, read -r r g b <<<"$ground"
theme=light
[ $((r + g + b)) -lt 300 ] && theme=dark
echo "the window's ground is $ground: a $theme theme under $desktop"
if [ "$must_be_dark" = yes ] && [ "$theme" != dark ]; then
    if [ -n "$wine_qt" ]; then
        fail "the window is light, not dark, under $desktop: Qt did not follow Windows' dark mode (its ground is $ground)"
    fi
    fail "the window is light, not dark, under GTK_THEME=$gtk_theme: Qt's GTK platform theme gave it no dark palette (its ground is $ground)"
fi

target=$wid
at() { echo "$1:$((dx + $2)),$((dy + $3)),$4,$5${6:+:$6}"; }
equation="$(at Lb3 128 440 105 69) $(at Lb4 248 424 15 83) $(at Lb5 320 440 105 69) $(at Lb6 432 440 32 83)"
count="$(at Label1 192 536 68 24) $(at Edit2 195 563 43 22)"
footer=$(at Label3 40 616 260 13)
start=$(at BtStart 51 547 69 19)
stop=$(at BtStop 299 547 69 19)
answer=$(at Edit1 492 444 89 69)

failed=()
# look NAME REGION...: a screenshot of the window, and the contrast of each region.
look() {
    local name=$1
    shift
    sleep 0.5
    import -window "$target" "$work/$name.png"
    [ -n "$shots" ] && cp "$work/$name.png" "$shots/"
    convert "$work/$name.png" "$work/$name.ppm"
    echo "== $name"
    python3 "$here/contrast.py" "$work/$name.ppm" "$@" || failed+=("$name")
}
right() {
    local f
    f=$(exercise_factor) || fail "no exercise picture of table 2 on screen"
    count_shot "$work/count.png"
    xdotool type --window "$wid" --delay 20 "$((f * 2))"
    xdotool key --window "$wid" Return
    wait_until 10 count_differs "$work/count.png" || fail "the right answer $((f * 2)) was not counted"
}

look start "$start" "$footer" "$(at items 505 248 75 170)"
xdotool key --window "$wid" space
exercise_factor >/dev/null || fail "Space did not bring an exercise"
look question $equation $count "$stop" "$footer" "$answer:selected"
xdotool type --window "$wid" 7
look typed "$answer"
xdotool key --window "$wid" BackSpace
xdotool type --window "$wid" x
xdotool key --window "$wid" Return
look wrong "$answer:selected"
right
xdotool type --window "$wid" 7
look typed-after-right "$answer" $count
xdotool key --window "$wid" BackSpace
for _ in 2 3 4 5; do right; done
look reward "$start" "$stop" $count "$footer"
for count in $(seq 6 25); do
    [ $((count % 5)) = 1 ] && xdotool key --window "$wid" space
    right
done
look final "$start" "$footer"
# A key sent before the window has the focus goes nowhere: F1 again, as a
# person would.
dialog=
for _ in 1 2 3; do
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool key --window "$wid" F1
    dialog=$(window_named '^Lizenzbedingungen$' 10)
    [ -n "$dialog" ] && break
done
[ -n "$dialog" ] || fail "F1 did not open 'Lizenzbedingungen'"
# The dialog's frame is drawn as the main window's.
target=$dialog
look licence "$(at Memo1 12 12 385 225)" "$(at BtClose 331 251 69 19)"

[ ${#failed[@]} -eq 0 ] || fail "texts below 4.5:1 on: ${failed[*]}"
echo "ok: every text reads at 4.5:1 or more in the $theme window under $desktop"
