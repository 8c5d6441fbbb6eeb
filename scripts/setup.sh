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

# The design's fonts map to Liberation Sans (from fonts-liberation2 on Debian 12,
# fonts-liberation since) and Liberation Sans Narrow, which came with
# fonts-liberation until Debian 13 gave it a package of its own.
narrow=fonts-liberation
has_package fonts-liberation-sans-narrow && narrow=fonts-liberation-sans-narrow
packages=(cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev fonts-liberation fonts-liberation2 "$narrow" fontconfig)
if [ "$purpose" = test ]; then
    # A real X server to look at the window, a hand to type into it, eyes for the
    # screenshots, two window managers with different frames and the tools to
    # measure them; clang and its runtime for the fuzz targets; valgrind to see
    # what Qt's own libraries do with our pictures; a D-Bus session with an
    # accessibility bus and the screen readers' library to read the window.
    packages+=(xvfb xdotool imagemagick libx11-dev openbox icewm x11-utils clang libclang-rt-dev valgrind)
    # Qt's GTK platform theme, to look at the window under GNOME's dark theme.
    packages+=(qt6-gtk-platformtheme)
    packages+=(dbus-daemon dbus-bin at-spi2-core python3 python3-pyatspi)
    # Orca, the screen reader, to hear what a child hears, and the speech
    # server it speaks through (the test gives it a voice that says nothing).
    packages+=(orca speech-dispatcher)
    # A Wayland compositor with its XWayland, and Qt's Wayland plugin, to run
    # the program on a Wayland desktop both ways.
    packages+=(weston xwayland qt6-wayland)
    # The validators of what a desktop reads, and the Debian package's tools:
    # debhelper builds it from debian/ with its Build-Depends, dpkg-shlibdeps
    # and file find its dependencies, lintian checks it, xprop reads the
    # window class a desktop matches with the entry.
    packages+=(desktop-file-utils appstream build-essential debhelper dpkg-dev pkgconf file lintian)
    # Google Benchmark for the figures beside their floors.
    packages+=(libbenchmark-dev)
    # A school's signed repository and the laptop that uses it: gpg and its agent
    # sign, gpgv checks a signature against the school's keyring alone (Debian
    # 13's apt no longer brings it), apt-ftparchive writes the indexes,
    # mmdebstrap makes the Debian from nothing, piuparts tests installing and
    # purging.
    packages+=(gpg gpg-agent gpgv apt-utils xz-utils mmdebstrap piuparts)
fi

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
