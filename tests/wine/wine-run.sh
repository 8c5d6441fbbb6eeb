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
# Wine's cmd reads a batch file in the console's code page, which would turn
# the UTF-8 of a path such as "Schüler Programme" into other letters: every
# value reaches the batch file by a variable of its own, which Wine hands on
# as Unicode, and the file itself holds only ASCII.
{
    printf '@echo off\r\n'
    while IFS= read -r name; do
        export "WINE_RUN_$name=${!name}"
        printf 'set "%s=%%WINE_RUN_%s%%"\r\n' "$name" "$name"
    done < <(compgen -e | grep '^QT_')
    WINE_RUN_PROGRAM=$(winepath -w "$program") && export WINE_RUN_PROGRAM
    printf '"%%WINE_RUN_PROGRAM%%"'
    n=0
    for argument in "$@"; do
        export "WINE_RUN_ARGUMENT_$((++n))=$argument"
        printf ' "%%WINE_RUN_ARGUMENT_%d%%"' "$n"
    done
    WINE_RUN_REPORT=$(winepath -w "$scratch/report.txt") && export WINE_RUN_REPORT
    printf ' -o "%%WINE_RUN_REPORT%%",txt\r\n'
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
