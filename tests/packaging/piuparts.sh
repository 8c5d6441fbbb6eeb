#!/usr/bin/env bash
# piuparts installs, purges and installs again in a fresh chroot of its own,
# made from the Debian that debian-base.sh made, and compares the files before
# and after.
# Usage: piuparts.sh WORK-DIR PACKAGE-DIR
set -uo pipefail
source "$(dirname "$0")/common.sh"
source "$packaging_tests/debian-common.sh"
work_dir "${1:?work dir}" piuparts
package_dir=$(realpath "${2:?package dir}")
base=$(base_tarball)
[ -f "$base" ] || fail "no $base; the test debian_base makes it"
deb=$(the_package "$package_dir") || fail "no package in $package_dir"
scratch=$work/piuparts-tmp
remove_tree "$scratch"
mkdir -p "$scratch"
step "piuparts on $(basename "$deb") in Debian $codename"
# The chroot keeps the one source it was made from: Debian's mirror.
# piuparts mounts /proc, /dev/pts and more in its chroot: it runs in a
# mount namespace and a process namespace of its own, so that whatever
# ends it, even CTest's timeout, none of that stays mounted on this
# machine, and nothing it started goes on.
unshare --mount --propagation private --pid --fork --kill-child --mount-proc -- piuparts --basetgz "$base" --keep-sources-list --distribution "$codename" --tmpdir "$scratch" \
    --install-purge-install --log-file "$log" "$deb" >/dev/null 2>&1
status=$?
grep -E ' (INFO|WARN|WARNING|ERROR|FAIL): .*(PASS|FAIL|WARN|ERROR|Can.t test)' "$log" | sed 's/^/  /'
[ "$status" = 0 ] || fail "piuparts failed with status $status"
grep -q 'PASS: All tests.' "$log" || fail "piuparts did not say that all tests passed"
remove_tree "$scratch"
step "ok: piuparts passed"
