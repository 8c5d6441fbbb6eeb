# What the tests of the package in a Debian made from nothing share: a Debian
# of the release this machine runs, its mirror, and the chroot's commands;
# sourced by debian-base.sh, school-repository.sh and piuparts.sh after
# common.sh. They need root, for the chroot, and Debian's mirror; without
# either they are skipped.

source "$scripts/chroot.sh"

[ "$(id -u)" = 0 ] || skip "this test makes a Debian chroot, which needs root"
. /etc/os-release
codename=${VERSION_CODENAME:?/etc/os-release names no release}
architecture=$(dpkg --print-architecture)
mirror=$(debian_mirror)
mirror_answers "$mirror" "$codename" || skip "this test needs Debian's mirror, and $mirror does not answer for $codename"

# base_tarball: the Debian that debian-base.sh made, in the work folder.
base_tarball() {
    echo "$work/debian-$codename.tar.gz"
}

# remove_tree FOLDER: deletes FOLDER, but never through a mount.
remove_tree() {
    remove_chroot "$1" || fail "something is still mounted below $1; it is left as it is"
}

