# Sourced by every script that works the program in an X server of its own.

source "$(dirname "${BASH_SOURCE[0]}")/fail.sh"
source "$(dirname "${BASH_SOURCE[0]}")/timelimit.sh"

# start_xvfb WORK-DIR [SCREEN]: starts Xvfb on a free display (1600x1000 unless
# SCREEN says otherwise), exports DISPLAY and XDG_RUNTIME_DIR, and leaves the
# server's process id in $xvfb for the caller to end. Other servers start on
# this machine at the same moment, and one that loses the race for its display
# number is replaced by another.
start_xvfb() {
    local work=$1 screen=${2:-1600x1000} display_file=$1/xvfb-display attempt
    xvfb=
    for attempt in 1 2 3; do
        : >"$display_file"
        Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$display_file" >"$work/xvfb.log" 2>&1 &
        xvfb=$!
        wait_until 10 test -s "$display_file"
        export DISPLAY=":$(cat "$display_file")"
        xdpyinfo >/dev/null 2>&1 && break
        kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
        xvfb=
    done
    if [ -z "$xvfb" ]; then
        echo "Xvfb did not start: $(tail -n 5 "$work/xvfb.log")" >&2
        return 1
    fi
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
}

# xvfb_session: for a script that runs all it starts on one X server. Starts
# Xvfb in a new folder, $session, which is also the $work of the helpers
# below, and sets the script's exit to end what runs there and delete the
# folder: the program whose process id the script keeps in $pid, Wine's server
# where $WINEPREFIX lies in the folder, and the X server. $log, the file that
# fail shows, is the folder's stderr.txt, for what the programs write.
xvfb_session() {
    session=$(mktemp -d) || return 1
    work=$session log=$session/stderr.txt
    xvfb= pid=
    trap end_xvfb_session EXIT
    start_xvfb "$session"
}

end_xvfb_session() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    # Only a prefix of this session's own: the caller's may be in use.
    case ${WINEPREFIX:-} in
    "$session"/*) [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null ;;
    esac
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$session"
}

# client_origin PICTURE: where the client area of window $wid starts in the
# window's own screenshot, left in $dx and $dy; found where the start picture
# PICTURE is, which lies centred in its 400x220 box at 16,280 of the client
# area. With no window manager that is the window's corner; Wine draws a
# window's frame itself where no window manager does, and there the client
# area starts below its title bar.
client_origin() {
    local picture=$1 w h x y found deadline
    read -r w h < <(identify -format '%w %h\n' "$picture")
    x=$((16 + (400 - w) / 2))
    y=$((280 + (220 - h) / 2))
    deadline=$((SECONDS + $(time_limit 10)))
    while [ "$SECONDS" -lt "$deadline" ]; do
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

# screen_matches PICTURE LEFT TOP BOX-WIDTH BOX-HEIGHT CENTRED
# Waits until window $wid shows PICTURE unscaled in the given box of its client
# area, up to 10 s stretched; the last screenshot stays in $work/shot.png.
screen_matches() {
    local picture=$1 left=$2 top=$3 box_w=$4 box_h=$5 centred=$6 w h x y diff deadline
    read -r w h < <(identify -format '%w %h\n' "$picture")
    x=$left y=$top
    if [ "$centred" = yes ]; then
        x=$((left + (box_w - w) / 2))
        y=$((top + (box_h - h) / 2))
    fi
    deadline=$((SECONDS + $(time_limit 10)))
    while :; do
        import -window "$wid" "$work/shot.png" 2>/dev/null
        convert "$work/shot.png" -crop "${w}x${h}+${x}+${y}" +repage "$work/crop.png"
        diff=$(compare -metric AE "$work/crop.png" "$picture" null: 2>&1)
        [ "$diff" = 0 ] && return 0
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.1
    done
    echo "  $diff pixels differ from $picture" >&2
    return 1
}

# close_window WID PID: asks the window to close, as a close box does (through
# $closer), and waits up to 10 s (stretched) for the program to end; its exit
# status is left in $status.
close_window() {
    local wid=$1 pid=$2
    "$closer" "$wid" || { echo "could not send the close request" >&2; return 1; }
    if ! wait_until 10 eval '! kill -0 "$pid" 2>/dev/null'; then
        echo "the program is still running $(time_limit 10) s after its window was closed" >&2
        return 1
    fi
    wait "$pid"
    status=$?
}

# window_named TITLE-PATTERN SECONDS [OPTION...]: prints the first visible
# window whose title matches, waiting up to SECONDS (stretched) for it; OPTIONs go to
# xdotool search (--all --pid PID). xdotool ends on an X error when a window
# goes while it walks the tree, as a window manager's own windows and Wine's
# short-lived ones do, and --sync does not survive that: so it is asked again.
window_named() {
    local pattern=$1 deadline=$((SECONDS + $(time_limit "$2"))) found
    shift 2
    while :; do
        found=$(xdotool search --onlyvisible "$@" --name "$pattern" 2>/dev/null | head -n 1)
        [ -n "$found" ] && { echo "$found"; return 0; }
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# exercise_factor: waits for an exercise picture of table 2 in Image2 of window
# $wid and prints its factor; fails if none comes within 10 s (stretched). The
# pictures are those in $work/bilder; the client area starts at +$dx+$dy of
# the window (0 where the window is the client area).
exercise_factor() {
    local f file deadline=$((SECONDS + $(time_limit 10)))
    while :; do
        import -window "$wid" "$work/shot.png" 2>/dev/null
        convert "$work/shot.png" -crop "353x377+$((128 + ${dx:-0}))+$((48 + ${dy:-0}))" +repage "$work/crop.png"
        for f in 0 1 2 3 4 5 6 7 8 9 10; do
            file=$work/bilder/1x1_2_$f.bmp
            [ "$f" = 0 ] && file=$work/bilder/00_re.bmp
            if [ "$(compare -metric AE "$work/crop.png" "$file" null: 2>&1)" = 0 ]; then
                echo "$f"
                return 0
            fi
        done
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# count_shot FILE: the count of right answers (Edit2) of window $wid as it is
# on screen, cut into FILE; count_differs FILE: whether it shows another now.
# A right answer is taken once the count changes: the next screenshot shows
# the next exercise, not the last one again.
count_shot() {
    import -window "$wid" "$work/shot.png" 2>/dev/null
    convert "$work/shot.png" -crop "43x22+$((195 + ${dx:-0}))+$((563 + ${dy:-0}))" +repage "$1"
}
count_differs() {
    count_shot "$work/count-now.png"
    [ "$(compare -metric AE "$work/count-now.png" "$1" null: 2>&1)" != 0 ]
}

# program_of PID: the program file that process PID runs. A program of another
# architecture, started through binfmt_misc, runs inside qemu: /proc then names
# qemu as the executable, and the program is the argument the kernel handed
# it, the first after qemu's own name. Which qemu file that is depends on the
# machine that registered it, not on the root the test runs in, so it is known
# by its name.
program_of() {
    local exe
    exe=$(readlink -f "/proc/$1/exe") || return 1
    case ${exe##*/} in
    qemu-*) readlink -f "$(tr '\0' '\n' <"/proc/$1/cmdline" | sed -n 2p)" ;;
    *) echo "$exe" ;;
    esac
}
