#!/usr/bin/env bash
# The version and its release day are checked where they are set: a day that
# does not exist, or a version that Debian and Windows would read apart, stops
# the configuration; a real day gives the forms the packages write, as GNU date
# writes them.
# Usage: releasedate.sh SOURCE-DIR WORK-DIR
set -uo pipefail

source_dir=${1:?source dir}
work=${2:?work dir}
version_file=$source_dir/cmake/Version.cmake
refusals=0
days=0

source "$(dirname "$0")/../lib/fail.sh"
keep_going=yes failures=0

# refused NAME VALUE REASON: configuring with NAME=VALUE fails and says REASON.
refused() {
    local said
    refusals=$((refusals + 1))
    if said=$(cmake -D"$1=$2" -P "$version_file" 2>&1); then
        fail "$1=$2 was taken"
    # CMake breaks its messages into lines.
    elif ! tr -s ' \n' ' ' <<<"$said" | grep -qF "$3"; then
        fail "$1=$2 was refused without saying '$3': $said"
    fi
}

refused QUORBEL_RELEASE_DATE 2026-02-29 "that month has no such day"
refused QUORBEL_RELEASE_DATE 2100-02-29 "that month has no such day"
refused QUORBEL_RELEASE_DATE 2026-04-31 "that month has no such day"
refused QUORBEL_RELEASE_DATE 2026-12-00 "that month has no such day"
refused QUORBEL_RELEASE_DATE 2026-13-01 "there is no month 13"
refused QUORBEL_RELEASE_DATE 2026-00-10 "there is no month 0"
refused QUORBEL_RELEASE_DATE 1969-12-31 "lies before 1970"
refused QUORBEL_RELEASE_DATE 2026-1-5 "is not a date written YYYY-MM-DD"
refused QUORBEL_RELEASE_DATE 16.12.2026 "is not a date written YYYY-MM-DD"
refused QUORBEL_RELEASE_DATE "" "is not a date written YYYY-MM-DD"
refused QUORBEL_VERSION 1.01 "without leading zeros"
refused QUORBEL_VERSION 1.0~rc1 "is not numbers joined by dots"
refused QUORBEL_VERSION "1.0 beta" "is not numbers joined by dots"
refused QUORBEL_VERSION "" "is not numbers joined by dots"
refused QUORBEL_VERSION 1 "is one number; the MSI takes two or three"
refused QUORBEL_VERSION 1.0.0.1 "has 4 numbers; the MSI takes at most three"
refused QUORBEL_VERSION 1.2.3.4.5 "has 5 numbers; the MSI takes at most three"
refused QUORBEL_VERSION 256.0 "no major number above 255"
refused QUORBEL_VERSION 1.300 "no minor number above 255"
refused QUORBEL_VERSION 1.0.65536 "no build number above 65535"
refused QUORBEL_VERSION 99999999999999999999.0 "no major number above 255"

# The whole build refuses them too, before it looks for a compiler.
trap 'rm -rf "$work"' EXIT
# configure_refused NAME VALUE REASON: configuring the tree with NAME=VALUE fails and says REASON.
configure_refused() {
    local said
    rm -rf "$work"
    if said=$(cmake -S "$source_dir" -B "$work" -D"$1=$2" 2>&1); then
        fail "the build was configured with $1=$2"
    elif ! tr -s ' \n' ' ' <<<"$said" | grep -qF "$3"; then
        fail "the build refused $1=$2 without saying '$3': $said"
    fi
}
configure_refused QUORBEL_RELEASE_DATE 2027-02-29 "that month has no such day"
configure_refused QUORBEL_VERSION 1.0.0.1 "the MSI takes at most three"
configure_refused QUORBEL_VERSION 1.300 "no minor number above 255"

# Leap days, the turn of a year and of a century, the first day that counts,
# with the highest version that is taken.
for day in 1970-01-01 2000-02-29 2000-03-01 2024-02-29 2026-12-16 2026-12-31 2027-01-01 2027-03-05 2100-03-01; do
    if ! said=$(cmake -DQUORBEL_VERSION=255.255.65535 -DQUORBEL_RELEASE_DATE="$day" -P "$version_file" 2>&1); then
        fail "$day was refused: $said"
        continue
    fi
    days=$((days + 1))
    unset QUORBEL_VERSION QUORBEL_RELEASE_DATE QUORBEL_RELEASE_EPOCH QUORBEL_RELEASE_DATE_RFC2822
    eval "$said"
    [ "${QUORBEL_VERSION:-}" = 255.255.65535 ] || fail "$day: the version reads ${QUORBEL_VERSION:-nothing}"
    [ "${QUORBEL_RELEASE_DATE:-}" = "$day" ] || fail "$day: the day reads ${QUORBEL_RELEASE_DATE:-nothing}"
    [ "${QUORBEL_RELEASE_EPOCH:-}" = "$(date -u -d "$day" +%s)" ] \
        || fail "$day: the epoch is ${QUORBEL_RELEASE_EPOCH:-nothing}, not $(date -u -d "$day" +%s)"
    [ "${QUORBEL_RELEASE_DATE_RFC2822:-}" = "$(date -u -R -d "$day")" ] \
        || fail "$day: the changelog's date is ${QUORBEL_RELEASE_DATE_RFC2822:-nothing}, not $(date -u -R -d "$day")"
done

[ "$failures" = 0 ] || exit 1
echo "ok: $refusals versions and days refused with their reason, and a day and two versions by the whole build; $days days written as date writes them"
