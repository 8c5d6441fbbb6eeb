# Sourced by the scripts that wait for something: a window, a file, a server.
# Each wait names what it needs on a quiet machine, with room to spare; the
# limit is there to end a hang, not to judge speed. QUORBEL_TEST_TIME_SCALE,
# which CTest hands every test, stretches it for a busy machine; a script run
# by hand waits the bare limit.

# time_limit SECONDS: prints SECONDS, stretched.
time_limit() {
    echo $(($1 * ${QUORBEL_TEST_TIME_SCALE:-1}))
}

# wait_until SECONDS COMMAND...: runs COMMAND every tenth of a second until it
# succeeds; fails once the stretched limit has passed without.
wait_until() {
    local deadline=$((SECONDS + $(time_limit "$1")))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
