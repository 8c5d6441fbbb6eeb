#!/usr/bin/env bash
# A Debian of the release this machine runs, made from nothing, as a tarball
# in WORK-DIR: the laptop of school-repository.sh and piuparts' chroot.
# Usage: debian-base.sh WORK-DIR
set -uo pipefail
source "$(dirname "$0")/common.sh"
source "$packaging_tests/debian-common.sh"
work_dir "${1:?work dir}" base
base=$(base_tarball)
step "making a Debian $codename from nothing, from $mirror"
rm -f "$base"
partial=$work/debian-$codename.partial.tar.gz
make_chroot "$codename" "$partial" "$mirror" --variant=apt --quiet >"$log" 2>&1 \
    || fail "mmdebstrap could not make a Debian $codename"
mv "$partial" "$base"
step "ok: made $(basename "$base"), $(du -m "$base" | cut -f1) MB"
