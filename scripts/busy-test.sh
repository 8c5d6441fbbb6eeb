#!/usr/bin/env bash
# The test command on a machine kept busy: on the cores named, beside stress-ng
# with four workers a core on the same cores. Both are started from this one
# shell, so that they share the scheduler's autogroup: a load started from
# another session would get only its share of the cores, and the tests would
# hardly feel it.
# Usage: scripts/busy-test.sh CORES [--without-windows], e.g. 0,1 or 0-7
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cores=${1:-}
if ! [[ $cores =~ ^[0-9]+(-[0-9]+)?(,[0-9]+(-[0-9]+)?)*$ ]]; then
    echo "usage: scripts/busy-test.sh CORES [--without-windows], e.g. 0,1 or 0-7" >&2
    exit 2
fi
shift
source "$root/scripts/packages.sh"
install_missing stress-ng || exit 1

count=$(taskset -c "$cores" nproc) || exit 1
workers=$((4 * count))
stress-ng --cpu "$workers" --taskset "$cores" --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null; wait "$stress" 2>/dev/null' EXIT
started=$SECONDS
taskset -c "$cores" "$root/test.sh" "$@"
status=$?
echo "The test command ended with status $status after $((SECONDS - started)) s on cores $cores, beside $workers stress-ng workers."
exit "$status"
