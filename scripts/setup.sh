#!/usr/bin/env bash
# Installs from Debian's packages whatever the build is missing, then builds
# into build/: for run the program and its picture set, for test everything.
# Usage: scripts/setup.sh run|test [--fresh]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
purpose=${1:?usage: scripts/setup.sh run|test [--fresh]}
fresh=${2:-}

source "$root/scripts/packages.sh"
source "$root/scripts/chroot.sh"

package_list "$purpose"
install_missing "${packages[@]}"

# The tests make Debian chroots below build/: it is deleted only with nothing
# mounted below it.
if [ "$fresh" = --fresh ]; then
    remove_chroot "$root/build" || exit 1
fi
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The program's target brings its picture set with it; the icons are drawn
# too, so that an install or a package after the run command holds them.
targets=()
[ "$purpose" = test ] || targets=(--target quorbel icon_set)
cmake --build "$root/build" --parallel "$(nproc)" "${targets[@]}"
