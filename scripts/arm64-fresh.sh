#!/usr/bin/env bash
# The arm64 check: makes an amd64 Debian 12 or 13 from nothing, clones this
# repository's commit into it and builds Quorbel for arm64 there with Debian's
# cross compiler, running its tests under qemu (scripts/arm64.sh); copies the
# arm64 package into build/; puts it and the amd64 package built beside it
# into one signed school repository; and has a laptop of either kind, each a
# Debian of its architecture made from nothing (the arm64 one under qemu),
# install its own package from there and start it from /.
# Needs root; installs mmdebstrap and qemu where they are missing.
# Usage: scripts/arm64-fresh.sh 12|13|CODENAME [--commit REV] [--keep]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
release=${1:?usage: scripts/arm64-fresh.sh 12|13|CODENAME [--commit REV] [--keep]}
shift
commit=HEAD keep= arch=arm64
while [ $# -gt 0 ]; do
    case $1 in
    --commit) commit=${2:?}; shift 2 ;;
    --keep) keep=yes; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done
source "$root/scripts/chroot.sh"
source "$root/scripts/laptop.sh"
suite=$(debian_suite "$release")
[ "$(id -u)" -eq 0 ] || { echo "arm64-fresh.sh needs root, for mmdebstrap and chroot" >&2; exit 2; }
source "$root/scripts/packages.sh"
install_missing mmdebstrap
# This machine runs arm64 programs through qemu, registered with
# binfmt_misc, which a machine made new has not even mounted; arch-test
# is what mmdebstrap asks whether a foreign architecture runs.
install_missing qemu-user-static binfmt-support arch-test
[ -e /proc/sys/fs/binfmt_misc/status ] || mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
if ! arch-test arm64 >/dev/null 2>&1; then
    # binfmt-support registers Debian 12's qemu; Debian 13's leaves it to
    # systemd's binfmt.d, which a chroot or a container never ran.
    update-binfmts --enable qemu-aarch64 \
        || /usr/lib/systemd/systemd-binfmt /usr/lib/binfmt.d/qemu-aarch64.conf
fi
arch-test arm64 >/dev/null || { echo "this machine cannot run arm64 programs, even under qemu" >&2; exit 1; }
commit=$(git -C "$root" rev-parse --verify "$commit^{commit}")

mirror=$(debian_mirror)

chroot_work "quorbel-arm64-$suite" "$keep"

debian_with_clone "$suite" "$mirror" "$root" "$commit"

echo "== Quorbel built for $arch and tested under qemu, in the amd64 Debian $suite"
start=$SECONDS
in_ci bash scripts/arm64.sh
echo "Built and tested for $arch in $((SECONDS - start)) s"
packages=("$chroot_dir"/work/quorbel/build-arm64/quorbel_*_"$arch".deb)
[ ${#packages[@]} = 1 ] && [ -f "${packages[0]}" ] || { echo "no one $arch package: ${packages[*]}" >&2; exit 1; }
deb=$(basename "${packages[0]}")
mkdir -p "$root/build"
cp "${packages[0]}" "$root/build/"
echo "The package is $root/build/$deb"

# One signed repository for a school with laptops of both kinds, as
# make-repository.sh makes it: the amd64 package built beside the arm64
# one, from the same tree. The laptops read it as a shared folder.
echo "== One signed repository for amd64 and $arch"
amd64_packages=("$chroot_dir"/work/quorbel/build-amd64/package/quorbel_*_amd64.deb)
[ ${#amd64_packages[@]} = 1 ] && [ -f "${amd64_packages[0]}" ] \
    || { echo "no one amd64 package: ${amd64_packages[*]}" >&2; exit 1; }
in_ci bash scripts/make-repository.sh --url file:/srv/quorbel /root/school-keys /tmp/repository \
    "build-amd64/package/$(basename "${amd64_packages[0]}")" "build-arm64/$deb"
release_file=$chroot_dir/tmp/repository/dists/$suite/Release
grep -qx "Architectures: amd64 $arch" "$release_file" \
    || { echo "the repository is not for amd64 and $arch: $(grep Architectures "$release_file")" >&2; exit 1; }

# laptop ARCHITECTURE: a Debian of that architecture made from nothing
# (an arm64 one runs its maintainer scripts under qemu), which installs
# quorbel from the school's repository with apt and starts it from /.
laptop() {
    local kind=$1 laptop_dir=$work/laptop-$1 start=$SECONDS installed
    echo "== A $kind laptop: Debian $suite for $kind from nothing"
    make_chroot "$suite" "$laptop_dir" "$mirror" --architectures="$kind" --variant=apt
    echo "Debian $suite for $kind made in $((SECONDS - start)) s"
    mkdir -p "$laptop_dir/srv" "$laptop_dir/tmp/quorbel/packaging"
    cp -a "$chroot_dir/tmp/repository" "$laptop_dir/srv/quorbel"
    school_sources "$laptop_dir" "$laptop_dir/srv/quorbel"
    mkdir -p "$laptop_dir/tmp/quorbel/lib"
    cp "$chroot_dir/work/quorbel/tests/lib/"*.sh "$laptop_dir/tmp/quorbel/lib/"
    cp "$chroot_dir/work/quorbel/tests/packaging/installed.sh" "$chroot_dir/work/quorbel/tests/packaging/common.sh" \
        "$laptop_dir/tmp/quorbel/packaging/"
    local closer=build-arm64/tests/lib/x11_close_window
    [ "$kind" = "$arch" ] || closer=build-amd64/tests/lib/x11_close_window
    cp "$chroot_dir/work/quorbel/$closer" "$laptop_dir/tmp/quorbel/"
    in_laptop() {
        in_mounted_chroot "$laptop_dir" --chdir=/ CI=true "$@" </dev/null
    }
    echo "== The $kind laptop installs quorbel from the school's repository and starts it from /"
    start=$SECONDS
    in_laptop apt-get update -q
    in_laptop DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        quorbel xvfb x11-utils xdotool imagemagick
    installed=$(in_laptop dpkg-query -W -f '${Version} ${Architecture}' quorbel)
    [ "$installed" = "$(dpkg-deb -f "${packages[0]}" Version) $kind" ] \
        || { echo "the $kind laptop installed quorbel $installed" >&2; exit 1; }
    echo "Installed quorbel $installed in $((SECONDS - start)) s"
    start=$SECONDS
    in_laptop bash /tmp/quorbel/packaging/installed.sh /tmp/quorbel/x11_close_window
    echo "Started and closed in $((SECONDS - start)) s"
    remove_chroot "$laptop_dir"
}
laptop "$arch"
laptop amd64
echo "Debian $suite: Quorbel built for $arch passed its tests under qemu, and a laptop of either kind installs its own package from one repository and starts it"
