#!/usr/bin/env bash
# Installs what is missing, builds from scratch and runs every test: the plain
# suite, the same suite built with the sanitizers, the fuzz targets, and the
# program built for Windows and run under Wine.
# Usage: ./test.sh [--without-windows]
set -uo pipefail
root=$(cd "$(dirname "$0")" && pwd)
windows=yes
case ${1:-} in
--without-windows) windows= ;;
"") ;;
*) echo "usage: ./test.sh [--without-windows]" >&2; exit 2 ;;
esac
"$root/scripts/setup.sh" test --fresh || exit 1

# The real-window test needs an X server; CI has none, so bring our own.
source "$root/tests/lib/xsession.sh"
xvfb_session || exit 1

failed=()
jobs=$(nproc)

echo "== The plain test suite"
ctest --test-dir "$root/build" --output-on-failure --parallel "$jobs" || failed+=(plain)

echo "== The test suite under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer"
# Any report ends the process with an error, and so fails its test.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Quoted, since the sanitizers part their options at blanks.
export LSAN_OPTIONS="suppressions='$root/tests/sanitizers/lsan.supp'"
rm -rf "$root/build-sanitize"
if cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DQUORBEL_SANITIZE=ON \
    && cmake --build "$root/build-sanitize" --parallel "$jobs"; then
    ctest --test-dir "$root/build-sanitize" --output-on-failure --parallel "$jobs" || failed+=(sanitizers)
else
    failed+=(sanitizer-build)
fi

echo "== The fuzz targets, a minute each"
rm -rf "$root/build-fuzz"
if cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DQUORBEL_FUZZ=ON -DQUORBEL_FUZZ_SECONDS=60 \
    && cmake --build "$root/build-fuzz" --parallel "$jobs"; then
    ctest --test-dir "$root/build-fuzz" --output-on-failure --parallel "$jobs" || failed+=(fuzz)
else
    failed+=(fuzz-build)
fi

if [ -n "$windows" ]; then
    echo "== The program built for Windows, its tests run under Wine"
    # Qt for Windows comes from the cache, or is built into it first.
    rm -rf "$root/build-windows"
    if bash "$root/scripts/windows.sh"; then
        # One prefix for the suites, made before they start side by side.
        export WINEPREFIX=$session/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
        wine wineboot -i >/dev/null 2>&1 && wineserver -w
        ctest --test-dir "$root/build-windows" --output-on-failure --parallel "$jobs" || failed+=(windows)
        wineserver -k 2>/dev/null
    else
        failed+=(windows-build)
    fi
fi

if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED: ${failed[*]}" >&2
    exit 1
fi
