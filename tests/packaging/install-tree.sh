#!/usr/bin/env bash
# Installs the program from the build tree as a user would, under three
# prefixes, and checks every file a desktop and a user read there. The /usr
# install stays in WORK-DIR/tree for the validators.
# Usage: install-tree.sh BUILD-DIR WORK-DIR
set -uo pipefail
source "$(dirname "$0")/common.sh"
source "$packaging_tests/installcheck.sh"
build=$(realpath "${1:?build dir}")
work_dir "${2:?work dir}" tree
# Any prefix: the usual one, one where bin/ is on nobody's path, and one
# with an umlaut and a blank, as a school's folders have.
install_into "$work/opt-tree" /opt/quorbel
install_into "$work/blank-tree" "/opt/Schüler Programme/quorbel"
silent_validator desktop-file-validate "$work/blank-tree/opt/Schüler Programme/quorbel/share/applications/$app_id.desktop"
install_into "$work/tree" /usr
