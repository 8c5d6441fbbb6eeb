#!/usr/bin/env bash
# Every test's time limit is stretched by the one factor, QUORBEL_TEST_TIME_SCALE,
# which also reaches its environment; a folder whose tests would keep their
# bare limits, or a factor that is no whole number, stops the configuration.
# Tried on a project of three tests built on cmake/TestTimes.cmake.
# Usage: testtimes.sh SOURCE-DIR WORK-DIR
set -uo pipefail

source_dir=${1:?source dir}
work=${2:?work dir}
source "$source_dir/tests/lib/fail.sh"

rm -rf "$work"
mkdir -p "$work/project/scaled" "$work/project/forgotten"
cat >"$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(times NONE)
enable_testing()
include("$source_dir/cmake/TestTimes.cmake")
add_subdirectory(scaled)
if(FORGET)
    add_subdirectory(forgotten)
endif()
quorbel_check_test_times()
CMAKE
cat >"$work/project/scaled/CMakeLists.txt" <<'CMAKE'
quorbel_test_times()
add_test(NAME named COMMAND true)
set_tests_properties(named PROPERTIES TIMEOUT 30)
add_test(NAME unnamed COMMAND true)
add_test(NAME slower COMMAND true)
set_tests_properties(slower PROPERTIES TIMEOUT 900 ENVIRONMENT "KEPT=yes;QUORBEL_TEST_TIME_SCALE=20")
CMAKE
echo 'add_test(NAME left COMMAND true)' >"$work/project/forgotten/CMakeLists.txt"

# limits [ENV=VALUE...] -- CMAKE-OPTION...: a fresh configuration, and for each
# test "NAME TIMEOUT SCALE QTEST-LIMIT KEPT" as CTest would run it.
limits() {
    local environment=()
    while [ "$1" != -- ]; do
        environment+=("$1")
        shift
    done
    shift
    rm -rf "$work/build"
    env -u QUORBEL_TEST_TIME_SCALE "${environment[@]}" cmake -S "$work/project" -B "$work/build" "$@" \
        >"$work/configure.log" 2>&1 || return 1
    ctest --test-dir "$work/build" --show-only=json-v1 | python3 -c '
import json, sys
for test in json.load(sys.stdin)["tests"]:
    properties = {p["name"]: p["value"] for p in test.get("properties", [])}
    environment = dict(entry.split("=", 1) for entry in properties.get("ENVIRONMENT", []))
    print(test["name"], int(properties.get("TIMEOUT", 0)), environment.get("QUORBEL_TEST_TIME_SCALE", "-"),
          environment.get("QTEST_FUNCTION_TIMEOUT", "-"), environment.get("KEPT", "-"))'
}

# The factor, given as a cache option, in the environment, or not at all.
while read -r case options; do
    read -r -a options <<<"$options"
    got=$(limits "${options[@]}") || fail "$case: the configuration failed: $(cat "$work/configure.log")"
    case $case in
    default) want=$'named 300 10 300000 -\nunnamed 3000 10 3000000 -\nslower 9000 200 9000000 yes' ;;
    option) want=$'named 90 3 90000 -\nunnamed 900 3 900000 -\nslower 2700 60 2700000 yes' ;;
    environment) want=$'named 120 4 120000 -\nunnamed 1200 4 1200000 -\nslower 3600 80 3600000 yes' ;;
    esac
    [ "$got" = "$want" ] || fail "$case: the tests' limits are
$got
and not
$want"
    echo "ok: $case: $(tr '\n' ';' <<<"$got")"
done <<'CASES'
default --
option -- -DQUORBEL_TEST_TIME_SCALE=3
environment QUORBEL_TEST_TIME_SCALE=4 --
CASES

# refused REASON CMAKE-OPTION...: the configuration stops and says REASON.
refused() {
    local reason=$1
    shift
    if limits -- "$@" >/dev/null; then
        fail "$* was taken"
    elif ! tr -s ' \n' ' ' <"$work/configure.log" | grep -qF "$reason"; then
        fail "$* was refused without saying '$reason': $(cat "$work/configure.log")"
    fi
    echo "ok: $* refused: $reason"
}
refused "QUORBEL_TEST_TIME_SCALE must be a whole number of 1 or more, not '0'" -DQUORBEL_TEST_TIME_SCALE=0
refused "QUORBEL_TEST_TIME_SCALE must be a whole number of 1 or more, not 'slow'" -DQUORBEL_TEST_TIME_SCALE=slow
refused "forgotten/CMakeLists.txt adds tests but does not call quorbel_test_times()" -DFORGET=ON
