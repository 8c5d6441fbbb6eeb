#!/usr/bin/env bash
# Makes a Debian 12 or 13 from nothing, clones this repository's commit into it
# and runs the test command there as CI runs it; then builds the package there,
# installs it with apt and starts it from / under Xvfb. A package made
# elsewhere (say, on Debian 12) can be installed and started there first.
# Needs root; installs mmdebstrap where it is missing.
# Usage: scripts/fresh-debian.sh 12|13|CODENAME [--commit REV] [--also-install DEB] [--keep]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
release=${1:?usage: scripts/fresh-debian.sh 12|13|CODENAME [--commit REV] [--also-install DEB] [--keep]}
shift
commit=HEAD foreign= keep=
while [ $# -gt 0 ]; do
    case $1 in
    --commit) commit=${2:?}; shift 2 ;;
    --also-install) foreign=$(realpath "${2:?}"); shift 2 ;;
    --keep) keep=yes; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
case $release in
12) suite=bookworm ;;
13) suite=trixie ;;
*) suite=$release ;;
esac
[ "$(id -u)" -eq 0 ] || { echo "fresh-debian.sh needs root, for mmdebstrap and chroot" >&2; exit 2; }
if ! command -v mmdebstrap >/dev/null; then
    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends mmdebstrap
fi
commit=$(git -C "$root" rev-parse --verify "$commit^{commit}")

# The mirror this machine's own apt uses for Debian itself.
mirror=$(apt-get indextargets --format '$(RELEASE) $(REPO_URI)' 'Created-By: Packages' 2>/dev/null \
    | awk '$1 !~ /-/ { print $2; exit }')
mirror=${mirror:-http://deb.debian.org/debian}

work=$(mktemp -d /var/tmp/quorbel-debian-$suite.XXXXXX)
chroot_dir=$work/root
mounted=()

unmount_all() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -R "${mounted[i]}" 2>/dev/null || umount -lR "${mounted[i]}" 2>/dev/null || true
    done
    mounted=()
}

finish() {
    local status=$?
    unmount_all
    # Anything still mounted below the chroot would be deleted through.
    if findmnt -rn -o TARGET | grep -q "^$chroot_dir"; then
        echo "something is still mounted below $chroot_dir; it is left as it is" >&2
    elif [ -z "$keep" ]; then
        rm -rf --one-file-system "$work"
    else
        echo "The chroot stays in $chroot_dir"
    fi
    exit "$status"
}
trap finish EXIT
trap 'exit 130' INT TERM

echo "== Debian $suite from nothing, from $mirror"
mmdebstrap --variant=apt --include=git,ca-certificates "$suite" "$chroot_dir" "$mirror"

mount_into() {
    local target=$chroot_dir$2
    mkdir -p "$target"
    shift 2
    mount "$@" "$target"
    mounted+=("$target")
}
mount_into proc /proc -t proc proc
mount_into sys /sys --rbind /sys
mount --make-rslave "$chroot_dir/sys"
mount_into dev /dev --rbind /dev
mount --make-rslave "$chroot_dir/dev"
mount_into shm /dev/shm -t tmpfs tmpfs
mount_into run /run -t tmpfs tmpfs

echo "== Cloning $commit"
git clone --quiet --no-checkout "$root" "$chroot_dir/work/quorbel"
git -C "$chroot_dir/work/quorbel" checkout --quiet --detach "$commit"

# in_chroot COMMAND: runs COMMAND in the clone, with no environment but what
# CI has: no display, no locale, no session, no standard input.
in_chroot() {
    chroot "$chroot_dir" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root CI=true /bin/bash -c "cd /work/quorbel && $1" </dev/null
}

if [ -n "$foreign" ]; then
    # Before anything else is installed, so that what the package needs must
    # come through its own dependencies.
    echo "== $(basename "$foreign"), made elsewhere, installed with apt and started from /"
    cp "$foreign" "$chroot_dir/tmp/"
    in_chroot "apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        /tmp/$(basename "$foreign") xvfb x11-utils xdotool imagemagick"
    in_chroot "bash tests/installed.sh"
    in_chroot "DEBIAN_FRONTEND=noninteractive apt-get purge -y -q quorbel"
fi

echo "== The test command"
start=$SECONDS
in_chroot "bash test.sh"
echo "The test command passed in Debian $suite in $((SECONDS - start)) s"

echo "== The package made here, installed with apt and started from /"
in_chroot "cpack --config build/CPackConfig.cmake -B /tmp/package >/dev/null \
    && DEBIAN_FRONTEND=noninteractive apt-get install -y -q /tmp/package/quorbel_*.deb"
in_chroot "bash tests/installed.sh build/tests/x11_close_window"
echo "Debian $suite: the test command passed, and the package made there installs and starts"
