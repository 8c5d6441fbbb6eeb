#!/usr/bin/env bash
# Starts the real program on X servers of several sizes, under real window
# managers and under none, and measures the windows' outer frames, title bar
# and borders included, from the X server. At the larger scales it looks at
# the exercise screen in screenshots, which it leaves in SHOT-DIR.
# Usage: windowframes.sh PROGRAM PICTURES-DIR CLOSE-HELPER SHOT-DIR
set -uo pipefail

program=$(realpath "$1")
pictures=$(realpath "$2")
closer=$(realpath "$3")
shots=$4

# Window managers whose frames differ: openbox draws a thin border, icewm a
# thick one and a taskbar that takes part of the screen.
window_managers=(none openbox icewm)

main_design=(871 200 603 670)
licence_design=(192 107 417 303)

source "$(dirname "$0")/../lib/xsession.sh"
# The frames are those of X servers, whatever platform the caller's
# environment names.
export QT_QPA_PLATFORM=xcb
work=$(mktemp -d)
xvfb= wm= pid=
end_session() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    pid= wm= xvfb=
}
trap 'end_session; rm -rf "$work"' EXIT

mkdir -p "$shots" "$work/home" || fail "cannot create $shots"
cp -r "$pictures" "$work/bilder"
cd "$work" || fail "cannot enter $work"

# start_session SCREEN WM [SCALE]: a new X server of that size, the window
# manager (or none), and the program in it; sets wid to the main window.
start_session() {
    local screen=$1 manager=$2 scale=${3:-1}
    start_xvfb "$work" "$screen" || fail "no X server of $screen"
    if [ "$manager" != none ]; then
        # The window managers write their settings below HOME; keep them here.
        HOME=$work/home "$manager" >"$work/$manager.log" 2>&1 &
        wm=$!
        deadline=$((SECONDS + $(time_limit 20)))
        while [ "$SECONDS" -lt "$deadline" ]; do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            sleep 0.1
        done
        xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" \
            || fail "$manager did not start on $DISPLAY: $(tail -n 5 "$work/$manager.log") $(tail -n 5 "$work/xvfb.log")"
    fi
    QT_SCALE_FACTOR=$scale "$program" 2>"$work/stderr.txt" &
    pid=$!
    wid=$(window_named '^ Quorbel$' 20)
    [ -n "$wid" ] || fail "no window titled ' Quorbel' appeared on $screen under $manager"
}

# outer_frame WINDOW: "X Y WIDTH HEIGHT" of the window the window manager put
# round it (the top-level child of the root), borders included.
outer_frame() {
    local window=$1 parent root info x y w h b
    root=$(xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
    while :; do
        parent=$(xwininfo -tree -id "$window" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
        [ -z "$parent" ] || [ "$parent" = "$root" ] && break
        window=$parent
    done
    info=$(xwininfo -id "$window")
    x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/^ *Width: *//p' <<<"$info")
    h=$(sed -n 's/^ *Height: *//p' <<<"$info")
    b=$(sed -n 's/^ *Border width: *//p' <<<"$info")
    echo "$((x - b)) $((y - b)) $((w + 2 * b)) $((h + 2 * b))"
}

# work_area: "X Y WIDTH HEIGHT" of the screen without panels, as the window
# manager announces it; the whole screen without one.
work_area() {
    local area
    area=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/^_NET_WORKAREA(CARDINAL) = //p' | cut -d, -f1-4 | tr -d ,)
    [ -n "$area" ] || area="0 0 $(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')"
    echo "$area"
}

# fitted START LENGTH AREA-START AREA-LENGTH: the designed start kept where
# the length fits, else moved by the least; the area's start where it cannot.
fitted() {
    local start=$1 length=$2 area_start=$3 area_length=$4
    if [ "$length" -gt "$area_length" ]; then
        echo "$area_start"
    elif [ "$start" -lt "$area_start" ]; then
        echo "$area_start"
    elif [ $((start + length)) -gt $((area_start + area_length)) ]; then
        echo $((area_start + area_length - length))
    else
        echo "$start"
    fi
}

# expected_frame SCALE X Y W H: where the frame of a window designed at X,Y
# with W x H must stand, in the X server's pixels, on the current screen.
expected_frame() {
    local scale=$1 x=$2 y=$3 w=$4 h=$5 ax ay aw ah
    read -r ax ay aw ah < <(work_area)
    # The design counts in device-independent pixels, so does the fitting.
    read -r ax ay aw ah < <(awk -v s="$scale" -v a="$ax $ay $aw $ah" \
        'BEGIN { split(a, v, " "); printf "%d %d %d %d\n", v[1] / s, v[2] / s, v[3] / s, v[4] / s }')
    x=$(fitted "$x" "$w" "$ax" "$aw")
    y=$(fitted "$y" "$h" "$ay" "$ah")
    awk -v s="$scale" -v r="$x $y $w $h" 'BEGIN { split(r, v, " "); printf "%d %d %d %d\n", v[1] * s, v[2] * s, v[3] * s, v[4] * s }'
}

# wait_for_frame WINDOW TOLERANCE X Y W H: waits until the window's outer
# frame stands at X,Y with W x H, each within TOLERANCE pixels; sets frame.
wait_for_frame() {
    local window=$1 tolerance=$2
    shift 2
    local want=("$@") got i ok
    deadline=$((SECONDS + $(time_limit 10)))
    while [ "$SECONDS" -lt "$deadline" ]; do
        frame=$(outer_frame "$window")
        read -r -a got <<<"$frame"
        ok=yes
        for i in 0 1 2 3; do
            local d=$((got[i] - want[i]))
            [ "${d#-}" -le "$tolerance" ] || ok=no
        done
        [ "$ok" = yes ] && return 0
        sleep 0.1
    done
    return 1
}

# on_screen X Y W H: the whole frame lies on the X server's screen.
on_screen() {
    local sw sh
    read -r sw sh < <(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
    [ "$1" -ge 0 ] && [ "$2" -ge 0 ] && [ $(($1 + $3)) -le "$sw" ] && [ $(($2 + $4)) -le "$sh" ]
}

extents() {
    [ -n "$wm" ] || { echo none; return; }
    xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = //p' | tr -d ' '
}

# check_windows SCREEN WM: the main window's frame and, opened from the
# footer, the licence dialog's, each at its place fitted to the screen.
check_windows() {
    local screen=$1 manager=$2 want dialog
    start_session "$screen" "$manager"
    read -r -a want < <(expected_frame 1 "${main_design[@]}")
    wait_for_frame "$wid" 0 "${want[@]}" \
        || fail "$manager on $screen: main window's frame at $frame, expected ${want[*]}"
    on_screen $frame || fail "$manager on $screen: main window's frame $frame is not all on the screen"
    echo "ok: $manager on $screen: main window's frame at $frame (frame extents $(extents "$wid"))"

    xdotool mousemove --window "$wid" 120 622 click 1
    dialog=$(window_named '^Lizenzbedingungen$' 10)
    [ -n "$dialog" ] || fail "$manager on $screen: a click on the footer did not open 'Lizenzbedingungen'"
    read -r -a want < <(expected_frame 1 "${licence_design[@]}")
    wait_for_frame "$dialog" 0 "${want[@]}" \
        || fail "$manager on $screen: licence dialog's frame at $frame, expected ${want[*]}"
    on_screen $frame || fail "$manager on $screen: licence dialog's frame $frame is not all on the screen"
    echo "ok: $manager on $screen: licence dialog's frame at $frame (frame extents $(extents "$dialog"))"
    "$closer" "$dialog" || fail "could not send the close request to the dialog"
    end_session
}

for manager in "${window_managers[@]}"; do
    for screen in 1920x1080 1366x768 1024x768; do
        check_windows "$screen" "$manager"
    done
done

# A person moves the window: it stays where it was put.
start_session 1920x1080 openbox
read -r -a want < <(expected_frame 1 "${main_design[@]}")
wait_for_frame "$wid" 0 "${want[@]}" || fail "openbox: main window's frame at $frame, expected ${want[*]}"
sleep 1
xdotool windowmove "$wid" 300 150
sleep 1.5
frame=$(outer_frame "$wid")
[ "${frame% * *}" != "${want[0]} ${want[1]}" ] || fail "openbox: the window went back to its place after it was moved"
echo "ok: openbox: moved by hand, the window stays at ${frame% * *}"
end_session

# At scale 2 the design counts in device-independent pixels, fitted to the
# screen as at scale 1. A window manager's frame may be an odd number of the
# server's pixels wide, which Qt rounds to whole device-independent pixels: a
# frame may be off by one of those.
for manager in openbox icewm; do
    start_session 2560x1600 "$manager" 2
    read -r -a want < <(expected_frame 2 "${main_design[@]}")
    wait_for_frame "$wid" 2 "${want[@]}" \
        || fail "$manager at scale 2: main window's frame at $frame, expected ${want[*]}"
    echo "ok: $manager at scale 2 on 2560x1600: main window's frame at $frame, expected ${want[*]}"
    end_session
done

# label_box SHOT SCALE LEFT TOP WIDTH HEIGHT: "W H X Y" of what is drawn in
# that part of the window (given in device-independent pixels) on the
# background, in the screenshot's pixels.
label_box() {
    local shot=$1 s=$2
    local geometry
    geometry=$(awk -v s="$s" -v r="$3 $4 $5 $6" \
        'BEGIN { split(r, v, " "); printf "%dx%d+%d+%d\n", v[3] * s, v[4] * s, v[1] * s, v[2] * s }')
    convert "$shot" -crop "$geometry" +repage -fuzz 30% -format '%@' info: | tr 'x+' '  '
}

# The labels of the exercise screen with room round each, without any other
# control: name left top width height.
labels=(
    "Label1 186 530 106 29"
    "Lb3 122 428 116 102"
    "Lb4 240 428 76 102"
    "Lb5 318 428 110 102"
    "Lb6 430 428 56 102"
    "Label3 30 606 570 34"
)

# exercise_shot SCALE SCREEN: the exercise screen of table 2 at that scale,
# kept as SHOT-DIR/exercise-SCALE.png.
exercise_shot() {
    local scale=$1 screen=$2 want
    start_session "$screen" none "$scale"
    read -r -a want < <(expected_frame "$scale" "${main_design[@]}")
    wait_for_frame "$wid" 1 "${want[@]}" \
        || fail "scale $scale on $screen: main window's frame at $frame, expected ${want[*]}"
    echo "ok: scale $scale on $screen: main window's frame at $frame"
    xdotool windowfocus --sync "$wid"
    xdotool key --window "$wid" space
    sleep 1
    shot=$shots/exercise-$scale.png
    import -window "$wid" "$shot" || fail "no screenshot at scale $scale"
    end_session
}

exercise_shot 1 1920x1080
reference=$shots/exercise-1.png
for scale_screen in 1.5:1920x1080 2:2560x1600; do
    scale=${scale_screen%:*}
    exercise_shot "$scale" "${scale_screen#*:}"
    # Every label shows whole and on one line: what it draws is as large as at
    # scale 1, times the scale, give or take a little for the font's hinting.
    for label in "${labels[@]}"; do
        read -r name left top width height <<<"$label"
        read -r w1 h1 x1 y1 < <(label_box "$reference" 1 "$left" "$top" "$width" "$height")
        read -r w h x y < <(label_box "$shot" "$scale" "$left" "$top" "$width" "$height")
        [ "$w" -gt 0 ] && [ "$h" -gt 0 ] || fail "scale $scale: $name shows nothing"
        if [ "$name" = Lb3 ]; then
            # The factor is drawn at random; it must be as high as the table's digits.
            read -r _ h5 _ _ < <(label_box "$shot" "$scale" 318 428 110 102)
            want_h=$h5 want_w=$w
        else
            want_w=$(awk -v a="$w1" -v s="$scale" 'BEGIN { printf "%d", a * s + 0.5 }')
            want_h=$(awk -v a="$h1" -v s="$scale" 'BEGIN { printf "%d", a * s + 0.5 }')
        fi
        tolerance=$(awk -v a="$want_w" -v b="$want_h" 'BEGIN { m = (a > b ? a : b) * 0.08; printf "%d", m < 4 ? 4 : m }')
        dw=$((w - want_w)) dh=$((h - want_h))
        [ "${dw#-}" -le "$tolerance" ] && [ "${dh#-}" -le "$tolerance" ] \
            || fail "scale $scale: $name draws ${w}x$h, expected about ${want_w}x$want_h (clipped or wrapped?)"
    done
    echo "ok: scale $scale: every label of the exercise screen whole, the footer on one line ($shot)"

    # The exercise picture fills Image2 as at scale 1: brought back to its
    # own size it is one of table 2's pictures, give or take the smoothing.
    geometry=$(awk -v s="$scale" 'BEGIN { printf "%dx%d+%d+%d\n", 353 * s, 377 * s, 128 * s, 48 * s }')
    convert "$shot" -crop "$geometry" +repage -resize '353x377!' picture.png
    best=1
    for file in bilder/00_re.bmp bilder/1x1_2_{1..10}.bmp; do
        error=$(compare -metric RMSE picture.png "$file" null: 2>&1 | sed -n 's/.*(\(.*\))/\1/p')
        best=$(awk -v a="$error" -v b="$best" 'BEGIN { print (a < b ? a : b) }')
    done
    awk -v e="$best" 'BEGIN { exit !(e < 0.06) }' \
        || fail "scale $scale: Image2 does not show an exercise picture filling its box (least error $best)"
    echo "ok: scale $scale: the exercise picture fills its box (error $best against its file)"
done
