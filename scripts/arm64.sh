#!/usr/bin/env bash
# Builds Quorbel for arm64 (64-bit ARM: Raspberry Pi 4 and 5) on an amd64
# Debian 12 or 13, with Debian's cross compiler and Debian's arm64 libraries,
# and runs its tests under qemu: the offscreen suites, the real window, the
# package and its lintian, the benchmarks once, and the fuzz targets on their
# seeds. The picture set the arm64 generator draws must be the very bytes the
# amd64 one draws. Leaves the package in build-arm64/.
# Needs root and binfmt_misc with qemu-aarch64 on the machine (arm64-fresh.sh
# sees to both).
# Usage: scripts/arm64.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"

source "$root/scripts/timed-step.sh"

jobs=$(nproc)
[ "$jobs" -le 2 ] || jobs=2
build=(nice -n 10 cmake --build)

install_packages() {
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        dpkg --add-architecture arm64
        updated=
    fi
    apt_update
    local packages
    package_list arm64
    install_missing "${packages[@]}"
}

# The amd64 pictures; the amd64 bitmap test, which writes ImageMagick's files
# for an arm64 one that cannot start ImageMagick itself; and the amd64
# package from debhelper, which the school's repository serves beside the
# arm64 one.
build_amd64_pictures() {
    rm -rf "$root/build-amd64"
    cmake -S "$root" -B "$root/build-amd64" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    "${build[@]}" "$root/build-amd64" --parallel "$jobs" \
        --target quorbel picture_set icon_set tst_bitmapvariants x11_close_window
    "$root/scripts/build-deb.sh" "$root" "$root/build-amd64/package"
}

build_arm64() {
    rm -rf "$root/build-arm64"
    cmake -S "$root" -B "$root/build-arm64" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake"
    "${build[@]}" "$root/build-arm64" --parallel "$jobs"
    file "$root/build-arm64/quorbel" | grep -q 'ARM aarch64' || { echo "build-arm64/quorbel is no arm64 program" >&2; return 1; }
}

# Both generators must draw the same bytes: the same files, each one identical.
compare_pictures() {
    local folder name different=0 count=0
    for folder in bilder icons; do
        diff <(cd "$root/build-amd64/$folder" && find . -type f | sort) \
            <(cd "$root/build-arm64/$folder" && find . -type f | sort) \
            || { echo "the amd64 and arm64 generators drew different files into $folder/" >&2; return 1; }
        while IFS= read -r name; do
            count=$((count + 1))
            cmp "$root/build-amd64/$folder/$name" "$root/build-arm64/$folder/$name" || different=$((different + 1))
        done < <(cd "$root/build-amd64/$folder" && find . -type f ! -name .generated | sort)
    done
    [ "$count" -gt 97 ] || { echo "only $count files to compare" >&2; return 1; }
    [ "$different" = 0 ] || { echo "$different of $count files differ between amd64 and arm64" >&2; return 1; }
    echo "ok: all $count pictures and icons are the same bytes on amd64 and arm64"
}

run_suite() {
    # Left out on arm64, each for its reason:
    # - memcheck_pictures: valgrind is this machine's, not one for arm64 (the
    #   build does not add it);
    # - tst_accessibility_events, atspi, atspi_focus, orca: the accessibility
    #   bus, its registry and Orca would be amd64 programs talking to an
    #   emulated Qt through D-Bus, which says nothing about arm64 beyond what
    #   the offscreen accessibility suite says;
    # - debian_base, school_repository, package_piuparts: a Debian of this
    #   machine's architecture made from nothing, which cannot install an arm64
    #   package; arm64-fresh.sh installs it in an arm64 Debian.
    local left_out='tst_accessibility_events|atspi|atspi_focus|orca|debian_base|school_repository|package_piuparts'
    # - the three cases of tst_pictures that run the generator, where qemu is
    #   older than 8.0 (Debian 12's 7.2): its user mode refuses the clone with
    #   which Qt starts a process (CLONE_VFORK with CLONE_PIDFD, EINVAL), so a
    #   test program under it can start no other program. The rest of
    #   tst_pictures runs by itself below, and tst_bitmapvariants reads the
    #   files that ImageMagick wrote for the amd64 test.
    local qemu version reduced=
    qemu=$(command -v qemu-aarch64-static || command -v qemu-aarch64)
    version=$("$qemu" --version | sed -n '1s/^.* version \([0-9][0-9.]*\).*$/\1/p')
    if dpkg --compare-versions "$version" lt 8.0; then
        left_out+='|tst_bitmapvariants|tst_pictures'
        reduced=yes
    fi
    local status=0
    ctest --test-dir "$root/build-arm64" --output-on-failure --parallel "$jobs" -E "^($left_out)\$" || status=1
    if [ -n "$reduced" ]; then
        echo "qemu $version cannot start processes for Qt: tst_pictures runs without its generator runs, and tst_bitmapvariants on ImageMagick's files from amd64"
        local recorded=$session/imagemagick
        QT_QPA_PLATFORM=offscreen QUORBEL_IMAGEMAGICK_RECORD=$recorded "$root/build-amd64/tests/offscreen/tst_bitmapvariants" \
            >"$session/bitmapvariants-amd64.txt" 2>&1 || { cat "$session/bitmapvariants-amd64.txt"; status=1; }
        QT_QPA_PLATFORM=offscreen QUORBEL_IMAGEMAGICK_FILES=$recorded "$root/build-arm64/tests/offscreen/tst_bitmapvariants" \
            || status=1
        local functions
        export QT_QPA_PLATFORM="offscreen:configfile=$root/tests/offscreen/offscreen-desktop.json"
        functions=$("$root/build-arm64/tests/offscreen/tst_pictures" -functions | sed 's/()$//' \
            | grep -vxE 'generatorDrawsTheSameBytesEveryRun|generatorFailsWithOneLine|everyPictureLooksAsDrawn') \
            || status=1
        [ -n "$functions" ] || status=1
        # shellcheck disable=SC2086 # one name a line, none with blanks
        "$root/build-arm64/tests/offscreen/tst_pictures" $functions || status=1
        unset QT_QPA_PLATFORM
    fi
    return "$status"
}

build_and_run_fuzz() {
    rm -rf "$root/build-arm64-fuzz"
    cmake -S "$root" -B "$root/build-arm64-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
        -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_COMPILER_TARGET=aarch64-linux-gnu \
        -DQUORBEL_FUZZ=ON -DQUORBEL_FUZZ_SECONDS=0
    "${build[@]}" "$root/build-arm64-fuzz" --parallel "$jobs"
    # LeakSanitizer stops the process's threads as a debugger does, which qemu's
    # user mode cannot; the leaks are looked for on amd64, AddressSanitizer
    # and UndefinedBehaviorSanitizer work here as there.
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
        ctest --test-dir "$root/build-arm64-fuzz" --output-on-failure --parallel "$jobs"
}

show_package() {
    local deb
    deb=$(ls "$root"/build-arm64/install-test/package/quorbel_*_arm64.deb)
    echo "$(basename "$deb"): Architecture: $(dpkg-deb -f "$deb" Architecture)"
    echo "Depends: $(dpkg-deb -f "$deb" Depends)"
    cp "$deb" "$root/build-arm64/"
}

failed=()
timed_step "The packages for building for arm64" install_packages || exit 1
timed_step "The picture set and the package for amd64" build_amd64_pictures || exit 1
timed_step "Quorbel built for arm64" build_arm64 || exit 1
timed_step "The picture sets of amd64 and arm64 compared" compare_pictures || failed+=(pictures)

# The real-window tests need an X server; an amd64 Xvfb shows the arm64 program.
source "$root/tests/lib/xsession.sh"
xvfb_session || exit 1

timed_step "The test suite under qemu" run_suite || failed+=(suite)
timed_step "The package" show_package || failed+=(package)
timed_step "The fuzz targets on their seeds, under qemu" build_and_run_fuzz || failed+=(fuzz)

if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED on arm64: ${failed[*]}" >&2
    exit 1
fi
echo "arm64: built, the pictures the same as on amd64, every test passed under qemu"
