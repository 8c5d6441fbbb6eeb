# Sourced by the test scripts, for the one way that they stop.

# fail MESSAGE: ends the test with MESSAGE, followed by the last lines of the
# file that $log names, where the script sets it: what the program under test
# or the last step wrote, which is what shows why.
fail() {
    echo "FAIL: $*" >&2
    if [ -s "${log:-}" ]; then
        echo "--- the last of $log:" >&2
        tail -n 60 "$log" >&2
    fi
    exit 1
}
