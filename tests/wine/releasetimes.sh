#!/usr/bin/env bash
# The Windows files carry no time of their build: the program's header has
# none, every file in the zip has the release's, in the order of its name, and
# the MSI was created and saved at the release's time. The release's time is
# SOURCE_DATE_EPOCH where it is set, as for the build, midnight UTC of the
# release day if not.
# Usage: releasetimes.sh BUILD-DIR PACKAGE RELEASE-EPOCH
set -uo pipefail

build=${1:?build dir}
package=${2:?package name}
epoch=${SOURCE_DATE_EPOCH:-${3:?release epoch}}
export TZ=UTC LC_ALL=C.UTF-8

source "$(dirname "$0")/../lib/fail.sh"
keep_going=yes failures=0

stamp=$(x86_64-w64-mingw32-objdump -p "$build/quorbel.exe" | sed -n 's/^Time\/Date[[:space:]]*//p')
[ "$stamp" = "Thu Jan  1 00:00:00 1970" ] || fail "quorbel.exe carries the time $stamp in its header"

zip=$build/$package.zip
expected=$(date -d "@$epoch" +%Y%m%d.%H%M%S)
others=$(zipinfo -T -l "$zip" | awk -v t="$expected" 'NF >= 9 && $1 ~ /^[-d]/ && $8 != t { print $8, $NF }')
[ -z "$others" ] || fail "files in the zip with another time than $expected: $(head -n 3 <<<"$others")"
zipinfo -1 "$zip" >"$build/zip-order.txt"
sort -c "$build/zip-order.txt" 2>/dev/null || fail "the zip's entries are not sorted by name: $(sort -c "$build/zip-order.txt" 2>&1)"

msi=$build/$package.msi
summary=$(msiinfo suminfo "$msi")
expected=$(date -d "@$epoch" '+%a %b %e %H:%M:%S %Y')
for field in Created 'Last saved'; do
    value=$(sed -n "s/^$field: //p" <<<"$summary")
    [ "$value" = "$expected" ] || fail "the MSI's $field is $value, not $expected"
done

[ "$failures" = 0 ] || exit 1
echo "ok: no time of the build in quorbel.exe, $(basename "$zip") or $(basename "$msi")"
