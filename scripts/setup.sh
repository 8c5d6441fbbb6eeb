#!/usr/bin/env bash
# Installs from Debian's packages whatever the build is missing, then builds
# the program, its picture set and its tests into build/.
# Usage: scripts/setup.sh run|test [--fresh]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
purpose=${1:?usage: scripts/setup.sh run|test [--fresh]}
fresh=${2:-}

packages=(cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev fonts-liberation fonts-liberation2 fontconfig)
if [ "$purpose" = test ]; then
    # A real X server to look at the window, a hand to type into it, eyes for the
    # screenshots, two window managers with different frames and the tools to
    # measure them; clang and its runtime for the fuzz targets; valgrind to see
    # what Qt's own libraries do with our pictures; a D-Bus session with an
    # accessibility bus and the screen readers' library to read the window.
    packages+=(xvfb xdotool imagemagick libx11-dev openbox icewm x11-utils clang libclang-rt-14-dev valgrind)
    packages+=(dbus-daemon dbus-bin at-spi2-core python3 python3-pyatspi)
    # The validators of what a desktop reads, and the Debian package's tools:
    # dpkg-shlibdeps and file find its dependencies, lintian checks it, xprop
    # reads the window class a desktop matches with the entry.
    packages+=(desktop-file-utils appstream dpkg-dev file lintian)
    # Google Benchmark for the figures beside their floors.
    packages+=(libbenchmark-dev)
    # A school's signed repository and the laptop that uses it: gpg and its agent
    # sign, apt-ftparchive writes the indexes, mmdebstrap makes the Debian from
    # nothing, piuparts tests installing and purging.
    packages+=(gpg gpg-agent apt-utils xz-utils mmdebstrap piuparts)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing from Debian: ${missing[*]}"
    sudo=
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ "$fresh" = --fresh ]; then
    rm -rf "$root/build"
fi
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" --parallel "$(nproc)"
