#!/usr/bin/env bash
# The whole program's start-up beside a bare Qt window with the same kinds of
# widgets, in turns, under an Xvfb of our own: the time from exec until the
# first window shows the start picture, and the peak resident memory then.
# With --instructions, each starts once more under callgrind, and the counts
# of executed instructions, which the machine's load does not change, are
# compared as well.
# Usage: bench/startup.sh [--runs N] [--instructions] PROGRAM BARE-WINDOW STARTUP-PROBE PICTURES-DIR
set -euo pipefail

runs=10
instructions=
while [ $# -gt 0 ]; do
    case $1 in
    --runs) runs=$2; shift 2 ;;
    --instructions) instructions=yes; shift ;;
    *) break ;;
    esac
done
[ $# -eq 4 ] || { echo "usage: $0 [--runs N] [--instructions] PROGRAM BARE-WINDOW STARTUP-PROBE PICTURES-DIR" >&2; exit 2; }
program=$(realpath "$1")
bare=$(realpath "$2")
probe=$(realpath "$3")
pictures=$(realpath "$4")

work=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/../tests/lib/xsession.sh"
start_xvfb "$work"
unset QT_QPA_PLATFORM

# Both windows show the start picture unscaled in the box at 16,280; five of
# its pixels, seen in the window, mean the first paint has reached the screen.
cp -r "$pictures" "$work/bilder"
cd "$work"
points=()
for p in 200,110 40,40 360,40 40,180 360,180; do
    px=${p%,*} py=${p#*,}
    colour=$(convert bilder/bild_start_1x1.bmp -crop "1x1+$px+$py" -depth 8 txt:- | tail -n 1 \
        | grep -o '#[0-9A-F]\{6\}')
    points+=("$((16 + px)),$((280 + py)),${colour#\#}")
done

measure() { # NAME PROGRAM
    local result
    result=$("$probe" "${points[@]}" -- "$2") || { echo "$1 did not show its window" >&2; exit 1; }
    echo "$1 $result" >>results
}

# One unmeasured start of each fills the caches of files and fonts.
"$probe" "${points[@]}" -- "$program" >/dev/null
"$probe" "${points[@]}" -- "$bare" >/dev/null
: >results
for run in $(seq "$runs"); do
    if [ $((run % 2)) -eq 1 ]; then
        measure quorbel "$program"
        measure bare "$bare"
    else
        measure bare "$bare"
        measure quorbel "$program"
    fi
done

median() { # NAME COLUMN
    awk -v name="$1" '$1 == name { print $'"$2"' }' results | sort -n \
        | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
q_ms=$(median quorbel 2) b_ms=$(median bare 2)
q_kib=$(median quorbel 3) b_kib=$(median bare 3)
echo "runs: $runs each, in turns; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-8s %10s %12s\n' "" "start ms" "peak KiB"
printf '%-8s %10s %12s\n' quorbel "$q_ms" "$q_kib" bare "$b_ms" "$b_kib"
awk -v q="$q_ms" -v b="$b_ms" -v qm="$q_kib" -v bm="$b_kib" \
    'BEGIN { printf "time ratio %.3f, memory %+.2f MiB (medians)\n", q / b, (qm - bm) / 1024 }'

if [ -n "$instructions" ]; then
    for name in quorbel bare; do
        target=$program
        [ $name = bare ] && target=$bare
        "$probe" "${points[@]}" -- "$(command -v valgrind)" --tool=callgrind \
            --callgrind-out-file="$work/callgrind.$name" "$target" >/dev/null
    done
    q_ir=$(awk '/^(summary|totals):/ { print $2; exit }' "$work/callgrind.quorbel")
    b_ir=$(awk '/^(summary|totals):/ { print $2; exit }' "$work/callgrind.bare")
    awk -v q="$q_ir" -v b="$b_ir" \
        'BEGIN { printf "instructions until the first paint: quorbel %d, bare %d, ratio %.3f\n", q, b, q / b }'
fi
