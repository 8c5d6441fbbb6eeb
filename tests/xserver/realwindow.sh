#!/usr/bin/env bash
# Starts the real program in a real X window, works it with xdotool and looks
# at screenshots, as a person at the screen would.
# Usage: realwindow.sh PROGRAM PICTURES-DIR CLOSE-HELPER
set -uo pipefail

program=$(realpath "$1")
pictures=$(realpath "$2")
closer=$(realpath "$3")

source "$(dirname "$0")/../lib/xsession.sh"
# The program must open its window on this X server, whatever platform the
# caller's environment names.
export QT_QPA_PLATFORM=xcb
# An X server of its own: the plain and the sanitizer runs of this test must
# not meet what the other left in a shared server's focus and input state.
xvfb_session || fail "no X server"

cp -r "$pictures" "$work/bilder"
cd "$work" || fail "cannot enter $work"

# pixel_colour X Y: the colour at that point of the last screenshot.
pixel_colour() {
    convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}'
}

# The program takes no options, Qt's own included: with them it must still
# open its window on this display. It gets no locale at all, as some sessions
# start programs: every check below must hold all the same. No session bus and
# no desktop portal run here; Qt 6.8 would ask the portal for its version all
# the same, wait to the end for an answer that cannot come, and leave the
# watcher of that call unfreed for LeakSanitizer to find, so it is told not to.
env -u LANG -u LANGUAGE -u LC_ALL -u LC_CTYPE -u LC_MESSAGES QT_NO_XDG_DESKTOP_PORTAL=1 \
    "$program" -platform offscreen --hilfe 2>"$work/stderr.txt" &
pid=$!

wid=$(window_named '^ Quorbel$' 20)
[ -n "$wid" ] || fail "no window titled ' Quorbel' appeared"

eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$X,$Y" = "871,200" ] || fail "window at $X,$Y, expected 871,200"
[ "${WIDTH}x$HEIGHT" = "603x670" ] || fail "window is ${WIDTH}x$HEIGHT, expected 603x670"
echo "ok: window ' Quorbel' at 871,200, 603x670"

screen_matches bilder/bild_start_1x1.bmp 16 280 400 220 yes || fail "the start picture is not on screen"
echo "ok: the start picture is on screen"

# Space on the focused "Start" begins a run of the table chosen, 1x2.
xdotool windowfocus --sync "$wid"
xdotool key --window "$wid" space
factor=$(exercise_factor) || fail "Space did not bring an exercise picture of table 2"
[ "$(pixel_colour 570 478)" = "#FFFF00" ] || fail "the answer box is not yellow: $(pixel_colour 570 478)"
echo "ok: Space started a run: exercise $factor · 2 with its picture and the yellow answer box"

# Five right answers, typed, bring the first reward.
for count in 1 2 3 4 5; do
    factor=$(exercise_factor) || fail "no exercise on screen before answer $count"
    count_shot "$work/count.png"
    xdotool type --window "$wid" --delay 20 "$((factor * 2))"
    xdotool key --window "$wid" Return
    wait_until 10 count_differs "$work/count.png" || fail "the right answer $((factor * 2)) was not counted"
done
screen_matches bilder/bilder_richtige_05.bmp 16 280 400 220 yes || fail "five typed right answers did not bring the first reward"
echo "ok: five typed right answers brought the reward picture"

# The footer opens the licence dialog; its close box closes it.
xdotool mousemove --window "$wid" 120 622 click 1
dialog=$(window_named '^Lizenzbedingungen$' 10)
[ -n "$dialog" ] || fail "a click on the footer did not open 'Lizenzbedingungen'"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
[ "$X,$Y ${WIDTH}x$HEIGHT" = "192,107 417x303" ] || fail "the licence dialog is at $X,$Y ${WIDTH}x$HEIGHT"
echo "ok: the footer opened 'Lizenzbedingungen' at 192,107, 417x303"
# close_licence DIALOG: its close box closes it, and the program goes on.
close_licence() {
    "$closer" "$1" || fail "could not send the close request to the dialog"
    deadline=$((SECONDS + $(time_limit 5)))
    while [ "$SECONDS" -lt "$deadline" ]; do
        [ -z "$(xdotool search --onlyvisible --name '^Lizenzbedingungen$' 2>/dev/null)" ] && break
        sleep 0.1
    done
    [ -z "$(xdotool search --onlyvisible --name '^Lizenzbedingungen$' 2>/dev/null)" ] || fail "the licence dialog did not close"
    kill -0 "$pid" 2>/dev/null || fail "closing the licence dialog ended the program"
}
close_licence "$dialog"
echo "ok: the licence dialog closed and the program goes on"

# F1 opens it from the keyboard alone. The window takes the focus back from the
# dialog only once its modal loop has ended, which the X server cannot show us:
# a key sent before that goes to no active window, so F1 is pressed again, as a
# person would, until the dialog comes or three presses went unanswered.
dialog=
for _ in 1 2 3; do
    xdotool windowfocus --sync "$wid"
    xdotool key --window "$wid" F1
    dialog=$(window_named '^Lizenzbedingungen$' 5)
    [ -n "$dialog" ] && break
done
[ -n "$dialog" ] || fail "F1 did not open 'Lizenzbedingungen'"
close_licence "$dialog"
echo "ok: F1 opened the licence dialog, and it closed again"

close_window "$wid" "$pid" || fail "closing the window did not end the program"
pid=
[ "$status" = 0 ] || fail "the program ended with status $status"
echo "ok: closing the window ended the program with status 0"
