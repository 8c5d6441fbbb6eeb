#!/usr/bin/env bash
# What the Windows files carry of Qt's source, as the LGPL asks: the folder
# qt-source/ beside the zip holds Debian's source package whole (each file as
# its .dsc names it), every patch of its series applied or left out with a
# reason, the security fixes among the applied ones; and the notice in the zip
# names that package, those patches and the configure options.
# Usage: qtsource.sh BUILD-DIR ZIP
set -uo pipefail

build=${1:?build dir}
zip=${2:?zip}
source_dir=$build/qt-source

source "$(dirname "$0")/../lib/fail.sh"

dsc=$(ls "$source_dir"/qt6-base_*.dsc 2>/dev/null)
[ "$(wc -l <<<"$dsc")" = 1 ] && [ -f "$dsc" ] || fail "qt-source/ holds no one qt6-base .dsc: $dsc"
version=$(sed -n 's/^Version: //p' "$dsc")
# The files the .dsc names, each with its checksum.
files=$(awk '/^Checksums-Sha256:/ { inside = 1; next } /^[^ ]/ { inside = 0 } inside { print $1 "  " $3 }' "$dsc")
[ -n "$files" ] || fail "$dsc names no files"
(cd "$source_dir" && sha256sum --check --quiet <<<"$files") || fail "qt-source/ does not hold the files $dsc names"
grep -q '\.orig\.tar\.' <<<"$files" && grep -q '\.debian\.tar\.' <<<"$files" \
    || fail "$dsc names no upstream and Debian tarball: $files"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -C "$work" -xf "$source_dir"/qt6-base_*.debian.tar.* debian/patches/series || fail "no patch series in the Debian tarball"
series=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' -e 's/[[:space:]].*//' "$work/debian/patches/series")
[ -n "$series" ] || fail "the patch series is empty"
applied=$(sed -n 's/^- //p' "$source_dir/patches-applied.txt")
left_out=$(sed -n 's/^- \([^:]*\): .\+/\1/p' "$source_dir/patches-left-out.txt")
[ "$(sed -n '/^- [^:]*: ./!p' "$source_dir/patches-left-out.txt")" = "" ] \
    || fail "a patch is left out without a reason: $(cat "$source_dir/patches-left-out.txt")"
[ "$(LC_ALL=C sort <<<"$series")" = "$(printf '%s\n' $applied $left_out | LC_ALL=C sort)" ] \
    || fail "the series is not what was applied and left out: series $(echo $series), applied $(echo $applied), left out $(echo $left_out)"
fixes=$(grep -i 'cve' <<<"$applied")
[ -n "$fixes" ] || fail "no security fix (a patch named by its CVE) was applied: $(echo $applied)"

unzip -p "$zip" '*/Lizenzen/Qt-Quelle.txt' >"$work/notice" 2>/dev/null || fail "the zip has no Lizenzen/Qt-Quelle.txt"
grep -qF "qt6-base $version" "$work/notice" || fail "the notice does not name qt6-base $version"
while read -r _ file; do
    grep -qxF -- "- $file" "$work/notice" || fail "the notice does not name $file"
done <<<"$files"
for patch in $applied; do
    grep -qxF -- "- $patch" "$work/notice" || fail "the notice does not name the applied patch $patch"
done
while read -r option; do
    grep -qxF -- "  $option" "$work/notice" || fail "the notice does not name the configure option $option"
done <"$source_dir/configure-options.txt"
echo "ok: qt6-base $version with $(wc -w <<<"$applied") of $(wc -w <<<"$series") patches applied, among them $(echo $fixes);" \
    "left out: ${left_out:-none}; the notice names them and the options"
