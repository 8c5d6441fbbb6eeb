#!/usr/bin/env bash
# Starts the real program on a Wayland compositor, weston, either as a Wayland
# client of its own or as an X client of weston's XWayland, and works a block
# of the drill by keyboard while looking at the compositor's screen.
# Usage: wayland.sh native|xwayland PROGRAM PICTURES-DIR QT-PLUGIN-DIR LAUNCHER-TEMPLATE
#
# The program is started with its launcher, as a desktop starts it, in a
# Wayland session: with an X display beside the Wayland one (xwayland), where
# the launcher is to choose XWayland, and without (native), where Qt chooses.
#
# Weston runs with its X11 backend in an Xvfb of the test's own: the headless
# backend has no seat, so no keyboard, and weston offers no virtual-keyboard
# protocol to type through. On the X11 backend weston's seat takes the keys
# that xdotool sends to weston's window, and hands them to the focused surface
# as any keyboard's, and that window is the compositor's screen.
set -uo pipefail

usage() {
    echo "usage: wayland.sh native|xwayland PROGRAM PICTURES-DIR QT-PLUGIN-DIR LAUNCHER-TEMPLATE" >&2
    exit 2
}
[ $# = 5 ] || usage
mode=$1
program=$(realpath "$2")
pictures=$(realpath "$3")
qt_plugins=$4
launcher_template=$(realpath "$5")

source "$(dirname "$0")/../lib/xsession.sh"
command -v weston >/dev/null || skip "weston is not installed"
case $mode in
native)
    compgen -G "$qt_plugins/platforms/libqwayland-*.so" >/dev/null || skip "Qt's Wayland platform plugin is not installed"
    ;;
xwayland)
    command -v Xwayland >/dev/null || skip "Xwayland is not installed"
    ;;
*)
    usage
    ;;
esac

work=$(mktemp -d)
# Weston's XWayland takes the lowest display number without a lock file in
# /tmp and listens there even when another X server holds that number's
# abstract socket; a client then reaches the other server. That happens in a
# chroot, whose /tmp does not show the lock files of the machine's servers: so
# each number whose abstract socket is taken gets a lock file of this test's
# own while weston starts, and weston moves past it.
claimed=()
claim_taken_displays() {
    local n
    for n in $(grep -o '@/tmp/.X11-unix/X[0-9]*' /proc/net/unix 2>/dev/null | grep -o '[0-9]*$' | sort -un); do
        [ -e "/tmp/.X$n-lock" ] && continue
        # The lock file's own form: the pid in ten columns and a newline.
        (set -o noclobber; printf '%10d\n' $$ >"/tmp/.X$n-lock") 2>/dev/null && claimed+=("/tmp/.X$n-lock")
    done
}
release_displays() {
    if [ ${#claimed[@]} -gt 0 ]; then
        rm -f "${claimed[@]}"
    fi
    claimed=()
}
# What fail shows: what the program and the tools it ran wrote.
log=$work/stderr.txt
pid= xvfb= weston=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$weston" ] && kill "$weston" 2>/dev/null && wait "$weston" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    release_displays
    rm -rf "$work"
}
trap cleanup EXIT

# The compositor's screen must hold the window at its designed place, 871,200
# with 603x670, so that only the compositor can move it.
width=1600 height=1000
start_xvfb "$work" "$((width + 100))x$((height + 100))" || fail "no X server"
# start_xvfb made XDG_RUNTIME_DIR private to this test, mode 700: the
# compositor's socket lies there.
outer_display=$DISPLAY

# A plain background and no panel, so that the window is whatever on the
# screen is not the background.
background=#1E3250
cat >"$work/weston.ini" <<EOF
[core]
idle-time=0
[shell]
background-color=0xff1e3250
panel-position=none
locking=false
animation=none
startup-animation=none
EOF
claim_taken_displays
# Weston 10 takes the backend by its file name and --use-pixman; from 12 on it
# names the renderer with --renderer.
renderer=--use-pixman
weston --help 2>&1 | grep -q -- '--renderer' && renderer=--renderer=pixman
weston --config="$work/weston.ini" --backend=x11-backend.so "$renderer" \
    --width=$width --height=$height --socket=quorbel-wayland --xwayland \
    >"$work/weston.log" 2>&1 &
weston=$!
screen=
deadline=$((SECONDS + $(time_limit 10)))
while [ "$SECONDS" -lt "$deadline" ]; do
    screen=$(xwininfo -root -children 2>/dev/null | awk '/"Weston Compositor/ { print $1; exit }')
    [ -n "$screen" ] && [ -S "$XDG_RUNTIME_DIR/quorbel-wayland" ] && break
    screen=
    kill -0 "$weston" 2>/dev/null || break
    sleep 0.1
done
[ -n "$screen" ] || fail "weston did not start: $(tail -n 5 "$work/weston.log")"
export WAYLAND_DISPLAY=quorbel-wayland
# Weston draws its pointer where the X server's is, which Xvfb starts in the
# middle of its screen: it goes to the top left corner, where window_box
# leaves it out.
xdotool mousemove --sync 0 0 2>/dev/null || xdotool mousemove 0 0
echo "ok: weston runs, its screen is window $screen of $outer_display"

cp -r "$pictures" "$work/bilder"
cd "$work" || fail "cannot enter $work"
# The launcher as installed: in bin/, with the program in libexec/ and the
# pictures in the folder above.
mkdir -p "$work/bin" "$work/libexec"
ln -s "$program" "$work/libexec/quorbel"
sed 's|@launcher_to_data@|..|; s|@launcher_to_program@|../libexec/quorbel|' "$launcher_template" >"$work/bin/quorbel"
chmod +x "$work/bin/quorbel"

# shoot: the compositor's screen as it shows it now, into $work/shot.png.
shoot() {
    DISPLAY=$outer_display import -window "$screen" "$work/shot.png" 2>/dev/null
}

# window_box: the box on the screen that is not the background, as
# "LEFT TOP WIDTH HEIGHT", or nothing while the screen is empty. Weston's
# pointer stands in the top left corner, where no window is put, and is left
# out.
window_box() {
    shoot
    convert "$work/shot.png" -fill "$background" -draw 'rectangle 0,0 31,31' -bordercolor "$background" -border 1 \
        -trim -format '%X %Y %w %h\n' info: 2>/dev/null | tr -d '+' |
        awk -v w=$width '$3 > 1 && $3 < w + 2 { print $1 - 1, $2 - 1, $3, $4 }'
}

# find_client: waits for the window with the start picture, and sets dx, dy
# to where its client area begins on the screen and frame to the window's
# box. The frame that the compositor or Qt draws around the client area may
# be of any size, so the picture is looked for in a region below and right of
# where it would lie without one.
find_client() {
    local patch_x=70 patch_y=80 reach=80 pw ph at_x at_y found
    read -r pw ph < <(identify -format '%w %h\n' bilder/bild_start_1x1.bmp)
    at_x=$((16 + (400 - pw) / 2 + patch_x)) at_y=$((280 + (220 - ph) / 2 + patch_y))
    convert bilder/bild_start_1x1.bmp -crop "24x24+$patch_x+$patch_y" +repage "$work/patch.png"
    deadline=$((SECONDS + $(time_limit 10)))
    while [ "$SECONDS" -lt "$deadline" ]; do
        kill -0 "$pid" 2>/dev/null || return 1
        frame=$(window_box)
        if [ -n "$frame" ]; then
            read -r frame_left frame_top _ <<<"$frame"
            convert "$work/shot.png" -crop "$((24 + reach))x$((24 + reach))+$((frame_left + at_x))+$((frame_top + at_y))" +repage "$work/region.png"
            found=$(compare -metric AE -subimage-search "$work/region.png" "$work/patch.png" null: 2>&1 | awk '$1 == 0 { print $3 }')
            if [ -n "$found" ]; then
                dx=$((frame_left + ${found%,*}))
                dy=$((frame_top + ${found#*,}))
                return 0
            fi
        fi
        sleep 0.1
    done
    return 1
}

# shown PICTURE LEFT TOP BOX-WIDTH BOX-HEIGHT: waits until the client area
# shows PICTURE centred in that box.
shown() {
    local left=$((dx + $2)) top=$((dy + $3))
    screen_matches "$1" "$left" "$top" "$4" "$5" yes
}

# box_crop FILE: the answer box as it is on the screen now.
box_crop() {
    shoot
    convert "$work/shot.png" -crop "97x77+$((dx + 488))+$((dy + 440))" +repage "$1"
}

# on_screen COMMAND...: runs one of xsession.sh's screenshot helpers on
# weston's screen rather than on the program's display.
on_screen() {
    DISPLAY=$outer_display wid=$screen "$@"
}

# key KEY...: presses keys on weston's keyboard, which the compositor gives to
# the surface that has its focus.
key() {
    DISPLAY=$outer_display xdotool key --delay 30 "$@"
}

# A Wayland session, and no platform named but by the launcher.
export XDG_SESSION_TYPE=wayland
unset QT_QPA_PLATFORM
if [ "$mode" = native ]; then
    unset DISPLAY
else
    # XWayland starts at the first X client; weston names its display as it
    # begins to listen.
    xwayland_display=
    deadline=$((SECONDS + $(time_limit 10)))
    while [ "$SECONDS" -lt "$deadline" ]; do
        xwayland_display=$(grep -o 'xserver listening on display :[0-9]*' "$work/weston.log" | grep -o ':[0-9]*$')
        [ -n "$xwayland_display" ] && break
        sleep 0.1
    done
    [ -n "$xwayland_display" ] || fail "weston's XWayland did not listen: $(tail -n 5 "$work/weston.log")"
    export DISPLAY=$xwayland_display
fi
# Every warning of Qt's platform plugins is let through, and the Wayland
# client's requests are written out, to see what the program asks of the
# compositor.
QT_NO_XDG_DESKTOP_PORTAL=1 QT_LOGGING_RULES='qt.qpa.*.warning=true' WAYLAND_DEBUG=client \
    "$work/bin/quorbel" 2>"$work/stderr.txt" &
pid=$!

find_client || {
    kill -0 "$pid" 2>/dev/null && state="still runs" || state="has ended"
    fail "no window with the start picture appeared on weston's screen; the program $state. weston's log ends:
$(tail -n 20 "$work/weston.log")"
}
echo "ok: the start picture is on weston's screen, the client area at $dx,$dy"

if [ "$mode" = xwayland ]; then
    # XWayland's screen is weston's, and weston's window manager keeps the
    # position the program asks for as the corner of the frame it draws, a
    # border and a title bar: the client area lies within that frame's width
    # right of and below 871,200. Weston 10 does not announce the frame;
    # weston 14 announces it in _NET_FRAME_EXTENTS with an invisible shadow
    # counted, larger than it is drawn.
    wid=$(window_named '^ Quorbel$' 20)
    [ -n "$wid" ] || fail "the launcher did not open the window on XWayland"
    # The program corrects its place and size once the frame is announced:
    # what counts is where the window stays.
    last= still=0
    deadline=$((SECONDS + $(time_limit 10)))
    while [ "$SECONDS" -lt "$deadline" ]; do
        now=$(xwininfo -id "$wid" | awk '/Absolute upper-left|Width:|Height:/ { printf "%s ", $NF }')
        if [ "$now" = "$last" ]; then
            still=$((still + 1))
            [ "$still" -ge 15 ] && break
        else
            last=$now still=0
        fi
        sleep 0.1
    done
    find_client || fail "the start picture left weston's screen"
    read -r x y w h < <(xwininfo -id "$wid" | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { print x, y, w, $NF }')
    [ "$x,$y" = "$dx,$dy" ] || fail "the X window's client area is at $x,$y on XWayland, but at $dx,$dy on weston's screen"
    border=$((dx - 871)) title=$((dy - 200))
    { [ "$border" -ge 0 ] && [ "$border" -le 16 ] && [ "$title" -gt 0 ] && [ "$title" -le 48 ]; } ||
        fail "the client area is at $dx,$dy, not within a frame's width of 871,200"
    echo "ok: the window's frame is at 871,200, its client area $border px right and $title px below it"
    # However large a frame weston announces, every control keeps its room:
    # the answer box ends at 585 and the footer at 629.
    { [ "$w" -ge 585 ] && [ "$h" -ge 629 ]; } || fail "the client area is ${w}x$h, too small for the controls (585x629)"
    echo "ok: the client area is ${w}x$h"
fi

# Space on the focused "Start" begins a run of table 2.
key space
factor=$(on_screen exercise_factor) || fail "Space did not bring an exercise picture of table 2"
box_crop "$work/box-start.png"
echo "ok: Space started a run: exercise $factor · 2"

# A wrong answer: "??" in the box, the same exercise on screen.
key $(echo "$((factor * 2 + 1))" | sed 's/./& /g') Return
deadline=$((SECONDS + $(time_limit 5)))
while [ "$SECONDS" -lt "$deadline" ]; do
    box_crop "$work/box-wrong.png"
    [ "$(compare -metric AE "$work/box-start.png" "$work/box-wrong.png" null: 2>&1)" != 0 ] && break
    sleep 0.1
done
[ "$(compare -metric AE "$work/box-start.png" "$work/box-wrong.png" null: 2>&1)" != 0 ] || fail "a wrong answer left the answer box as it was"
[ "$(on_screen exercise_factor)" = "$factor" ] || fail "a wrong answer changed the exercise"
echo "ok: the wrong answer $((factor * 2 + 1)) changed the box and kept exercise $factor · 2"

# Five right answers bring the first reward; the wrong one counted nothing.
for count in 1 2 3 4 5; do
    factor=$(on_screen exercise_factor) || fail "no exercise on screen before right answer $count"
    on_screen count_shot "$work/count.png"
    key $(echo "$((factor * 2))" | sed 's/./& /g') Return
    wait_until 10 on_screen count_differs "$work/count.png" || fail "the right answer $((factor * 2)) was not counted"
done
on_screen shown bilder/bilder_richtige_05.bmp 16 280 400 220 || fail "five right answers did not bring the first reward"
echo "ok: five typed right answers brought the reward picture"

# Enter on the focused "Weiter" goes on with the run.
key Return
factor=$(on_screen exercise_factor) || fail "Enter on 'Weiter' did not bring an exercise"
echo "ok: Enter on 'Weiter' brought exercise $factor · 2"

kill -0 "$pid" 2>/dev/null || fail "the program ended during the run"

# No warning from Qt's platform plugins, such as of a window it cannot
# place. Qt's word on a missing locale is not theirs: this test, like a
# session that gives the program none, may start it without one.
grep '^qt\.qpa' "$work/stderr.txt" >"$work/messages.txt"
[ -s "$work/messages.txt" ] && fail "Qt's platform plugin warned: $(head -n 5 "$work/messages.txt")"
echo "ok: Qt's platform plugin gave no warning"

if [ "$mode" = native ]; then
    # Qt states the window's geometry around each answer to the compositor's
    # configure, at times twice within a millisecond, and again as the first
    # request after a frame callback that came late: on a busy machine Qt
    # takes the window for hidden while it waits, and shows it again. The same
    # geometry asked for again at any other time, with no configure between,
    # is a move that the compositor does not make.
    repeats=$(awk '
        / xdg_surface[@#][0-9]*\.configure\(/ { last = ""; next }
        / wl_callback[@#][0-9]*\.done\(/ { after_frame = 1; next }
        /-> xdg_surface[@#][0-9]*\.set_window_geometry\(/ {
            match($0, /^\[ *[0-9.]*\]/); at = substr($0, 2, RLENGTH - 2) + 0
            match($0, /set_window_geometry\([^)]*\)/); g = substr($0, RSTART, RLENGTH)
            if (g == last && at - last_at > 100 && !after_frame) print g
            if (g != last) { last = g; last_at = at }
            after_frame = 0
            next
        }
        / -> / { after_frame = 0 }' "$work/stderr.txt" | sort | uniq -c)
    [ -z "$repeats" ] || fail "the program asked for the same window geometry again: $repeats"
    geometry=$(grep -o 'xdg_surface[@#][0-9]*\.set_window_geometry([^)]*)' "$work/stderr.txt" | tail -n 1)
    [ "$geometry" != "${geometry%(0, 0, 603, 670)}" ] || fail "the window's last geometry is $geometry, not 603x670"
    echo "ok: the window is 603x670 where weston put it, and was asked for no place"
fi
