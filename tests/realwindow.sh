#!/usr/bin/env bash
# Starts the real program in a real X window, works it with xdotool and looks
# at screenshots, as a person at the screen would.
# Usage: realwindow.sh PROGRAM PICTURES-DIR CLOSE-HELPER
set -uo pipefail

program=$(realpath "$1")
pictures=$(realpath "$2")
closer=$(realpath "$3")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[ -n "${DISPLAY:-}" ] || fail "DISPLAY is not set (the test command starts Xvfb for this test)"

work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

cp -r "$pictures" "$work/bilder"
cd "$work" || fail "cannot enter $work"

# screen_matches PICTURE LEFT TOP BOX-WIDTH BOX-HEIGHT CENTRED
# Waits until the window shows PICTURE unscaled in the given box.
screen_matches() {
    local picture=$1 left=$2 top=$3 box_w=$4 box_h=$5 centred=$6 w h x y diff
    read -r w h < <(identify -format '%w %h\n' "$picture")
    x=$left y=$top
    if [ "$centred" = yes ]; then
        x=$((left + (box_w - w) / 2))
        y=$((top + (box_h - h) / 2))
    fi
    for _ in $(seq 50); do
        import -window "$wid" shot.png 2>/dev/null
        convert shot.png -crop "${w}x${h}+${x}+${y}" +repage crop.png
        diff=$(compare -metric AE crop.png "$picture" null: 2>&1)
        [ "$diff" = 0 ] && return 0
        sleep 0.1
    done
    echo "  $diff pixels differ from $picture" >&2
    return 1
}

# pixel_colour X Y: the colour at that point of the last screenshot.
pixel_colour() {
    convert shot.png -crop "1x1+$1+$2" -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}'
}

"$program" 2>"$work/stderr.txt" &
pid=$!

wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^ Quorbel$' | head -n 1)
[ -n "$wid" ] || fail "no window titled ' Quorbel' appeared"

eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$X,$Y" = "871,200" ] || fail "window at $X,$Y, expected 871,200"
[ "${WIDTH}x$HEIGHT" = "603x670" ] || fail "window is ${WIDTH}x$HEIGHT, expected 603x670"
echo "ok: window ' Quorbel' at 871,200, 603x670"

screen_matches bilder/bild_start_1x1.bmp 16 280 400 220 yes || fail "the start picture is not on screen"
echo "ok: the start picture is on screen"

"$closer" "$wid" || fail "could not send the close request"
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program is still running 10 s after its window was closed"
wait "$pid"
status=$?
pid=
[ "$status" = 0 ] || fail "the program ended with status $status"
echo "ok: closing the window ended the program with status 0"
