#!/usr/bin/env bash
# Installs from Debian's packages whatever the build is missing, then builds
# the program, its picture set and its tests into build/.
# Usage: scripts/setup.sh run|test [--fresh]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
purpose=${1:?usage: scripts/setup.sh run|test [--fresh]}
fresh=${2:-}

packages=(cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev fonts-liberation fonts-liberation2 fontconfig)
if [ "$purpose" = test ]; then
    # A real X server to look at the window, a hand to type into it, eyes for the
    # screenshots; clang and its runtime for the fuzz targets; Google Benchmark.
    packages+=(xvfb xdotool imagemagick libx11-dev clang libclang-rt-14-dev libbenchmark-dev)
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
