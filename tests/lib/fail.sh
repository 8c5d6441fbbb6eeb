# Sourced by the test scripts, for the ways that they stop.

# fail MESSAGE: ends the test with MESSAGE, followed by the last lines of the
# file that $log names, where the script sets it: what the program under test
# or the last step wrote, which is what shows why. A script that tries every
# case of a table before it gives its verdict sets keep_going=yes: fail then
# counts the failure in $failures and returns, and the script ends with the
# status that $failures gives.
fail() {
    echo "FAIL: $*" >&2
    if [ -s "${log:-}" ]; then
        echo "--- the last of $log:" >&2
        tail -n 60 "$log" >&2
    fi
    if [ "${keep_going:-}" = yes ]; then
        failures=$((${failures:-0} + 1))
        return 0
    fi
    exit 1
}

# skip REASON: what the test needs and this machine lacks, in one line; the
# status is the one that the tests' SKIP_RETURN_CODE names.
skip() {
    echo "skipped: $*"
    exit 77
}
