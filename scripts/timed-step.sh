# timed_step NAME COMMAND...: runs COMMAND, saying NAME before it and how long
# it took after it, and returns its status:
#   == NAME
#   == NAME: N s              (or: N s, FAILED with status S)
# A script sets timed_step_label once to put its own name before each NAME, as
# CI's log is read for "== .ci/run: NAME: N s". Under set -e a command that
# fails ends the script, as it would without timed_step; so the command's
# status is not tested here, which would turn set -e off inside it.
# Sourced by .ci/run, scripts/arm64.sh, scripts/release.sh and
# scripts/reproducible.sh.
timed_step() {
    local name=${timed_step_label:-}$1 start=$SECONDS status
    shift
    echo "== $name"
    "$@"
    status=$?
    echo "== $name: $((SECONDS - start)) s$([ "$status" = 0 ] || echo ", FAILED with status $status")"
    return "$status"
}
