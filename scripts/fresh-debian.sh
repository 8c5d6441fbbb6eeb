#!/usr/bin/env bash
# Makes a Debian 12 or 13 from nothing, clones this repository's commit into it
# and runs the test command there as CI runs it; then installs the package the
# test command built there with apt and starts it from / under Xvfb. A package made
# elsewhere (say, on Debian 12) can be installed and started there first.
# Needs root; installs mmdebstrap where it is missing.
# --without-windows leaves out the test command's Windows stage.
# The Windows stage takes Qt for Windows from this machine's cache
# (/var/cache/quorbel), bound into the Debian made, and leaves it there when
# it builds it. The arm64 check is scripts/arm64-fresh.sh.
# Usage: scripts/fresh-debian.sh 12|13|CODENAME [--commit REV] [--also-install DEB] [--without-windows] [--keep]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
release=${1:?usage: scripts/fresh-debian.sh 12|13|CODENAME [--commit REV] [--also-install DEB] [--without-windows] [--keep]}
shift
commit=HEAD foreign= keep= test_options=()
while [ $# -gt 0 ]; do
    case $1 in
    --commit) commit=${2:?}; shift 2 ;;
    --also-install) foreign=$(realpath "${2:?}"); shift 2 ;;
    --without-windows) test_options+=(--without-windows); shift ;;
    --keep) keep=yes; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
# Making, mounting and removing the chroot, and the mirror it is made from.
source "$root/scripts/chroot.sh"
suite=$(debian_suite "$release")
[ "$(id -u)" -eq 0 ] || { echo "fresh-debian.sh needs root, for mmdebstrap and chroot" >&2; exit 2; }
source "$root/scripts/packages.sh"
install_missing mmdebstrap
commit=$(git -C "$root" rev-parse --verify "$commit^{commit}")

mirror=$(debian_mirror)

chroot_work "quorbel-debian-$suite" "$keep"

debian_with_clone "$suite" "$mirror" "$root" "$commit"

if [ -n "$foreign" ]; then
    # Before anything else is installed, so that what the package needs must
    # come through its own dependencies.
    echo "== $(basename "$foreign"), made elsewhere, installed with apt and started from /"
    cp "$foreign" "$chroot_dir/tmp/"
    in_ci apt-get update -q
    in_ci DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "/tmp/$(basename "$foreign")" xvfb x11-utils xdotool imagemagick
    in_ci bash tests/packaging/installed.sh
    in_ci DEBIAN_FRONTEND=noninteractive apt-get purge -y -q quorbel
fi

echo "== The test command"
# Qt for Windows, built once for each key, stays on this machine between runs.
if [ ${#test_options[@]} = 0 ]; then
    mkdir -p /var/cache/quorbel
    chroot_binds=(/var/cache/quorbel)
fi
start=$SECONDS
in_ci bash test.sh "${test_options[@]}"
echo "The test command passed in Debian $suite in $((SECONDS - start)) s"
if [ ${#test_options[@]} = 0 ]; then
    msis=("$chroot_dir"/work/quorbel/build-windows/*.msi)
    [ ${#msis[@]} = 1 ] && [ -f "${msis[0]}" ] || { echo "the Windows stage made no one MSI: ${msis[*]}" >&2; exit 1; }
    echo "The Windows stage made $(basename "${msis[0]}"), $(stat -c %s "${msis[0]}") bytes"
fi

echo "== The package made there by the test command, installed with apt and started from /"
packages=("$chroot_dir"/work/quorbel/build/install-test/package/quorbel_*.deb)
[ ${#packages[@]} = 1 ] && [ -f "${packages[0]}" ] \
    || { echo "the test command made no one package: ${packages[*]}" >&2; exit 1; }
in_ci DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./build/install-test/package/$(basename "${packages[0]}")"
in_ci bash tests/packaging/installed.sh build/tests/lib/x11_close_window
echo "Debian $suite: the test command passed, and the package made there installs and starts"
