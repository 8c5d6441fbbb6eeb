#!/usr/bin/env bash
# An install by a user who may not write into the build tree, as
# `sudo cmake --install build` is after a build as a user: it must write
# nothing there. Every install rule stands in data/, whose install script
# is the whole install but for the list of installed files that CMake's
# own script at the top keeps in the build tree.
# Usage: install-other-user.sh BUILD-DIR WORK-DIR
set -uo pipefail
source "$(dirname "$0")/common.sh"
source "$packaging_tests/installcheck.sh"
build=$(realpath "${1:?build dir}")
work_dir "${2:?work dir}" other-user
[ "$(id -u)" = 0 ] || skip "only root can install as another user"
other=nobody
as_other=(setpriv --reuid="$other" --regid="$(id -g "$other")" --clear-groups)
"${as_other[@]}" test ! -w "$build/data" || fail "$other may write into the build tree"
rm -rf "$work/other-user"
mkdir -p "$work/other-user"
chown "$other:" "$work/other-user"
if ! "${as_other[@]}" test -r "$build/data/cmake_install.cmake" -a -w "$work/other-user"; then
    skip "$other cannot reach the build tree (a folder above it is closed to others)"
fi
DESTDIR=$work/other-user/root "${as_other[@]}" cmake -DCMAKE_INSTALL_PREFIX=/usr -P "$build/data/cmake_install.cmake" \
    >"$log" 2>&1 || fail "$other could not install from the build tree"
check_tree "$work/other-user/root" /usr
echo "ok: $other installed from a build tree it cannot write into"
