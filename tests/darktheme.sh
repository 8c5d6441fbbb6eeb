#!/usr/bin/env bash
# Starts the real program under GNOME's dark theme (Qt's GTK platform theme
# with Adwaita dark), works it through every screen and the licence dialog and
# measures each text's contrast in the screenshots: at least 4.5:1.
# Usage: darktheme.sh PROGRAM PICTURES-DIR [SHOTS-DIR]
set -uo pipefail

program=$(realpath "$1")
pictures=$(realpath "$2")
shots=${3:+$(realpath "$3")}
here=$(cd "$(dirname "$0")" && pwd)

source "$here/xsession.sh"
export QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark QT_NO_XDG_DESKTOP_PORTAL=1
work=$(mktemp -d)
pid= xvfb=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$work" || fail "no X server"
cp -r "$pictures" "$work/bilder"
cd "$work" || fail "cannot enter $work"

"$program" 2>"$work/stderr.txt" &
pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^ Quorbel$' | head -n 1)
[ -n "$wid" ] || fail "no window titled ' Quorbel' appeared"
xdotool windowfocus --sync "$wid"

# The client area lies at 871,200 with no window manager, the dialog at 192,107.
X=871 Y=200
at() { echo "$1:$((X + $2)),$((Y + $3)),$4,$5${6:+:$6}"; }
equation="$(at Lb3 128 440 105 69) $(at Lb4 248 424 15 83) $(at Lb5 320 440 105 69) $(at Lb6 432 440 32 83)"
count="$(at Label1 192 536 68 24) $(at Edit2 195 563 43 22)"
footer=$(at Label3 40 616 260 13)
start=$(at BtStart 51 547 69 19)
stop=$(at BtStop 299 547 69 19)
answer=$(at Edit1 492 444 89 69)

failed=()
# look NAME REGION...: a screenshot of the screen, and the contrast of each region.
look() {
    local name=$1
    shift
    sleep 0.5
    import -window root "$work/$name.png"
    [ -n "$shots" ] && cp "$work/$name.png" "$shots/"
    convert "$work/$name.png" "$work/$name.ppm"
    echo "== $name"
    python3 "$here/contrast.py" "$work/$name.ppm" "$@" || failed+=("$name")
}
right() {
    local f
    f=$(exercise_factor) || fail "no exercise picture of table 2 on screen"
    xdotool type --window "$wid" --delay 20 "$((f * 2))"
    xdotool key --window "$wid" Return
    sleep 0.3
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
xdotool key --window "$wid" F1
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Lizenzbedingungen$' | head -n 1)
[ -n "$dialog" ] || fail "F1 did not open 'Lizenzbedingungen'"
X=192 Y=107
look licence "$(at Memo1 12 12 385 225)" "$(at BtClose 331 251 69 19)"

[ ${#failed[@]} -eq 0 ] || fail "texts below 4.5:1 on: ${failed[*]}"
echo "ok: every text reads at 4.5:1 or more under Adwaita dark"
