#!/usr/bin/env bash
# Runs a test program of the Windows build under Wine, for CTest. Wine keeps
# every QT_ variable of Linux away from Windows programs, so those the test is
# given reach it through a batch file; QtTest's report goes to a file, which is
# shown once the program has ended, since Wine hands on nothing of what it
# writes to its console here.
# Usage: wine-run.sh PROGRAM.exe [ARGUMENT]...
set -uo pipefail
program=$1
shift
# Wine names files by the locale's character set.
export LC_ALL=C.UTF-8
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
{
    printf '@echo off\r\n'
    env | grep '^QT_' | while IFS= read -r setting; do
        printf 'set %s\r\n' "$setting"
    done
    printf '"%s"' "$(winepath -w "$program")"
    for argument in "$@"; do
        printf ' "%s"' "$argument"
    done
    printf ' -o "%s",txt\r\n' "$(winepath -w "$scratch/report.txt")"
    printf 'exit /b %%ERRORLEVEL%%\r\n'
} >"$scratch/run.cmd"
wine cmd /c "$(winepath -w "$scratch/run.cmd")"
status=$?
if [ -f "$scratch/report.txt" ]; then
    tr -d '\0' <"$scratch/report.txt"
else
    echo "the program wrote no report" >&2
fi
exit "$status"
