#!/usr/bin/env bash
# The MSI is German wherever Windows Installer reads its language: the
# summary's template, which lists the languages the package is for, and the
# Property table's ProductLanguage, which must be one of them. wixl writes
# English into the template whatever the package says.
# Usage: msilanguage.sh MSI
set -uo pipefail
source "$(dirname "$0")/../lib/fail.sh"

msi=${1:?msi}
summary=$(msiinfo suminfo "$msi") || fail "msiinfo cannot read the summary of $msi"
template=$(sed -n 's/^Template: //p' <<<"$summary")
[ "$template" = "x64;1031" ] || fail "the template of $(basename "$msi") is \"$template\", not \"x64;1031\""
language=$(msiinfo export "$msi" Property | tr -d '\r' | awk -F '\t' '$1 == "ProductLanguage" { print $2 }')
[ "$language" = 1031 ] || fail "the ProductLanguage of $(basename "$msi") is \"$language\", not 1031"
echo "ok: $(basename "$msi") is German: template $template, ProductLanguage $language"
