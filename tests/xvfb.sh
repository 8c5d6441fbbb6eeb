# Sourced by every script that needs an X server of its own.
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
        for _ in $(seq 100); do
            [ -s "$display_file" ] && break
            sleep 0.1
        done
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
