#!/usr/bin/env bash
# lintian on the package that package-deb.sh made: every error and warning
# fails, infos are shown but allowed.
# Usage: package-lintian.sh WORK-DIR
set -uo pipefail
source "$(dirname "$0")/common.sh"
work_dir "${1:?work dir}" lintian
deb=$(the_package "$work/package") || fail "no package to lint"
lintian --display-info --fail-on error,warning "$deb" >"$log" 2>&1
status=$?
grep -v '^running with root privileges' "$log"
[ "$status" = 0 ] || fail "lintian found errors or warnings"
! grep -q '^[EW]:' "$log" || fail "lintian found errors or warnings"
echo "ok: lintian reports no error and no warning"
