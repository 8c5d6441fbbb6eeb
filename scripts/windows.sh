#!/usr/bin/env bash
# Builds Quorbel for 64-bit Windows on Debian 12 or 13 and leaves the zip, the
# setup program and the MSI in build-windows/, with qt-source/ beside them: the source
# of the Qt they carry. Installs the cross compiler, NSIS and Wine where they
# are missing, fetches Debian's own source package of the Qt that this
# machine's Qt tools are, unpacks it with Debian's patches applied, builds of it
# only what Quorbel needs and keeps that build in a cache outside the tree,
# reused while the version and the options are the same. The picture set is
# drawn by the generator built for this machine. A second run, in the same tree
# or for the same Qt, waits for the first and says so.
# Usage: scripts/windows.sh
# The cache: $QUORBEL_CACHE, or /var/cache/quorbel as root, ~/.cache/quorbel otherwise.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
if [ -n "${QUORBEL_CACHE:-}" ]; then
    cache=$QUORBEL_CACHE
elif [ "$(id -u)" -eq 0 ]; then
    cache=/var/cache/quorbel
else
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/quorbel
fi

step() {
    echo "== $(date +%T) $*"
}

# Two runs in one tree would build into the same folders: the second waits.
exec {tree_lock}<"$root"
if ! flock --nonblock "$tree_lock"; then
    step "another run of windows.sh is building in $root: waiting for it"
    flock "$tree_lock"
fi

# The program for this machine first: its generator draws the pictures, and
# it installs the host's Qt tools that the Windows Qt is built with.
step "Quorbel for this machine, for its picture generator"
"$root/scripts/setup.sh" run
# The fonts shipped beside the program, which setup.sh has installed; looked up
# before Qt is built, so that a missing one stops the run at once.
source "$root/scripts/fonts.sh"
fonts=()
for face in 'Liberation Sans' 'Liberation Sans:bold' 'Liberation Sans Narrow' 'Liberation Sans Narrow:bold'; do
    file=$(font_file "$face") || exit 1
    fonts+=("$file")
done

# This machine's Debian archives, which give the source package of its Qt.
source "$root/scripts/chroot.sh"

# The cross compiler and what Qt's build needs beside it; zip for the zip,
# NSIS for the setup program, wixl for the MSI (and faketime to give it the
# release's time), osslsigncode to sign them; Wine, unzip, openssl and ImageMagick for its
# tests, icoutils to read the icon and version back from the program, and
# msitools to set the MSI's package code and read its tables.
source "$root/scripts/packages.sh"
install_missing g++-mingw-w64-x86-64-posix ninja-build dpkg-dev xz-utils zip nsis wixl faketime osslsigncode wine wine64 unzip \
    openssl imagemagick icoutils msitools
# The bitmap test for this machine, which writes ImageMagick's files for the
# Windows one.
cmake --build "$root/build" --parallel "$jobs" --target tst_bitmapvariants

# The Windows Qt must be the version of the host's tools (moc, uic, rcc).
source_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools)
qt_version=${source_version%%+*}
compiler_version=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)

# What Quorbel uses of Qt: Core, Gui, Widgets, Test, the Windows platform
# plugin and styles, and the offscreen platform for the tests. Everything else
# is left out, for the time the build takes: the modules it does not use, the
# image formats other than its bitmaps and Qt's own PNG icons, and the widgets
# and text formats no window of it has. (Direct2D stays: Qt 6.4 builds its
# DirectWrite fonts only beside it.) No tablet events: Debian's source leaves
# out the tablet header they need.
qt_options=(-release -nomake examples -nomake tests -no-opengl -no-dbus -no-icu
    -qt-zlib -qt-pcre -qt-libpng -qt-freetype -qt-harfbuzz -no-libjpeg -no-gif -no-ico
    -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-concurrent -no-feature-xml
    -no-feature-vulkan -no-feature-pdf -no-feature-movie
    -no-feature-textodfwriter -no-feature-textmarkdownreader -no-feature-textmarkdownwriter
    -no-feature-sessionmanager -no-feature-systemtrayicon
    -no-feature-mdiarea -no-feature-dockwidget -no-feature-calendarwidget
    -no-feature-datetimeedit -no-feature-colordialog -no-feature-fontdialog -no-feature-filedialog
    -no-feature-wizard -no-feature-undocommand -no-feature-dial -no-feature-lcdnumber
    -no-feature-splashscreen -no-feature-fontcombobox -no-feature-columnview
    -no-feature-keysequenceedit -no-feature-syntaxhighlighter)
# Qt Core carries its MIME database gzipped; CMake's own gzip writes the time
# of the build into the header, gzip -n does not.
qt_cmake_options=(-DFEATURE_tabletevent=OFF -DQT_AVOID_CMAKE_ARCHIVING_API=ON)
# From Qt 6.5 on, Qt compiles its sources in batches, in a part of the time.
if dpkg --compare-versions "$qt_version" ge 6.5; then
    qt_options+=(-unity-build)
fi
# The Windows 11 style of Qt 6.7 and later draws its shadows with the graphics
# effects, which need the graphics view; before, nothing of Quorbel's does.
if dpkg --compare-versions "$qt_version" lt 6.7; then
    qt_options+=(-no-feature-graphicsview)
fi
# The same Qt from any cache folder and on any machine: no link time in the
# DLLs' headers, and the work folder's paths, which __FILE__ leaves in Qt Test's
# and Qt Widgets' messages, written relative to it. The installation prefix
# lands in no DLL: Qt for Windows finds itself beside Qt6Core.dll.
# qt_build_flags WORK: the environment that configure hands CMake.
qt_build_flags() {
    local map="-ffile-prefix-map=$1/source/qtbase=qtbase -ffile-prefix-map=$1/build=build"
    printf '%s\n' "CFLAGS=$map" "CXXFLAGS=$map" "LDFLAGS=-Wl,--no-insert-timestamp"
}
# configure_options: how configure was called for this Qt, an option with its
# argument a line, for the notice; the toolchain file lies beside it.
configure_options() {
    local option
    qt_build_flags WORK
    printf '%s' "configure -prefix PREFIX -qt-host-path /usr"
    for option in "${qt_options[@]}"; do
        case $option in
        -*) printf '\n%s' "$option" ;;
        *) printf ' %s' "$option" ;;
        esac
    done
    printf '\n%s\n' "--" "-G Ninja -DCMAKE_TOOLCHAIN_FILE=mingw-w64-x86_64.cmake" \
        "-DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" "${qt_cmake_options[@]}"
}

# Debian's patches that cannot apply to or build for Windows, each with its
# reason: left out by name, and named in the notice shipped with the Qt.
declare -A qt_left_out=()
toolchain=$root/cmake/mingw-w64-x86_64.cmake
key=$( { echo "$source_version $compiler_version patched"; printf '%s\n' "${qt_options[@]}" "${qt_cmake_options[@]}";
    qt_build_flags WORK;
    for patch in "${!qt_left_out[@]}"; do echo "without $patch"; done | sort; cat "$toolchain"; } \
    | sha256sum | cut -c1-12)
qt=$cache/qt-$qt_version-windows-x64-$key

# One run at a time builds this Qt; another one waits until it is in place,
# then takes it from the cache.
mkdir -p "$cache"
exec {qt_lock}>"$qt.lock"
if ! flock --nonblock "$qt_lock"; then
    step "another run is building Qt $qt_version for Windows into $qt: waiting for it"
    flock "$qt_lock"
fi

if [ -f "$qt/.complete" ]; then
    step "Qt $qt_version for Windows from the cache, $qt"
else
    step "Qt $qt_version for Windows, built from Debian's source package qt6-base $source_version"
    # A folder of this run's own, renamed into place only once the build is
    # whole: a run that breaks off leaves no Qt that looks complete. One that
    # failed leaves its logs, until the next run, which holds the lock now.
    rm -rf "$cache/work-$key".*
    work=$(mktemp -d "$cache/work-$key.XXXXXX")
    trap 'status=$?; [ "$status" = 0 ] || echo "The logs of the Qt build stay in $work" >&2' EXIT
    mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/source"
    # The machine's own sources stay as they are: a deb-src line for each
    # Debian suite its apt reads, in an apt configuration of this build's own,
    # checked against Debian's archive key.
    debian_archives \
        | awk -F '\t' '{ print "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] " $1 " " $2 " " $3 }' \
        | sort -u >"$work/apt/sources.list"
    [ -s "$work/apt/sources.list" ] || { echo "this machine's apt reads no Debian suite" >&2; exit 1; }
    apt=(apt-get -q -o Dir::Etc::SourceList="$work/apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
        -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache" -o APT::Sandbox::User=root)
    "${apt[@]}" update
    (cd "$work/source" && "${apt[@]}" source --download-only "qt6-base=$source_version")
    # Unpacked as Debian builds it: the upstream tarball with Debian's patch
    # series applied, its security fixes among them. apt has checked every
    # file against the archive's signed index.
    dsc=$(ls "$work"/source/qt6-base_*.dsc)
    src=$work/source/qtbase
    dpkg-source --no-check -x "$dsc" "$src" >"$work/unpack.log" 2>&1 \
        || { cat "$work/unpack.log" >&2; exit 1; }
    for patch in "${!qt_left_out[@]}"; do
        patch --reverse --strip=1 --directory="$src" --quiet <"$src/debian/patches/$patch"
    done
    # Every patch of the series is applied, but those left out.
    expected=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' -e 's/[[:space:]].*//' "$src/debian/patches/series" \
        | grep -vxF -f <(printf '%s\n' "${!qt_left_out[@]}" ""))
    applied=$(grep -vxF -f <(printf '%s\n' "${!qt_left_out[@]}" "") "$src/.pc/applied-patches" 2>/dev/null || true)
    [ "$applied" = "$expected" ] || { echo "dpkg-source did not apply Debian's patch series to $src" >&2; exit 1; }

    # The installed Qt loads the toolchain file from where it was built with,
    # so it lies beside that Qt, under the same key.
    cp "$toolchain" "$qt.toolchain.cmake.new"
    mv "$qt.toolchain.cmake.new" "$qt.toolchain.cmake"
    mkdir -p "$work/build"
    mapfile -t build_flags < <(qt_build_flags "$work")
    (cd "$work/build" && env "${build_flags[@]}" "$src/configure" -prefix "$qt" "${qt_options[@]}" -qt-host-path /usr -- \
        -G Ninja -DCMAKE_TOOLCHAIN_FILE="$qt.toolchain.cmake" \
        -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
        "${qt_cmake_options[@]}") >"$work/configure.log" 2>&1 \
        || { tail -n 40 "$work/configure.log" >&2; exit 1; }
    start=$SECONDS
    cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1 \
        || { tail -n 40 "$work/build.log" >&2; exit 1; }
    DESTDIR=$work/install cmake --install "$work/build" >/dev/null
    step "Qt built in $((SECONDS - start)) s"

    # What the shipped Qt is built from, to be handed out with it as the LGPL
    # asks: Debian's source package, the patches applied and left out, and the
    # options.
    built_from=$work/install$qt/source
    mkdir -p "$built_from"
    cp "$work"/source/qt6-base_* "$built_from/"
    sed 's/^/- /' <<<"$applied" >"$built_from/patches-applied.txt"
    for patch in "${!qt_left_out[@]}"; do
        echo "- $patch: ${qt_left_out[$patch]}"
    done | sort >"$built_from/patches-left-out.txt"
    configure_options >"$built_from/configure-options.txt"
    touch "$work/install$qt/.complete"
    rm -rf "$qt"
    mv "$work/install$qt" "$qt"
    rm -rf "$work"
    trap - EXIT
fi
flock --unlock "$qt_lock"

step "Quorbel for Windows"
build=$root/build-windows
# A build folder made against another Qt (another version, other options)
# cannot be configured again: its toolchain is that Qt's.
if [ -f "$build/CMakeCache.txt" ] && ! grep -qxF "Qt6_DIR:PATH=$qt/lib/cmake/Qt6" "$build/CMakeCache.txt"; then
    step "build-windows/ was made with another Qt: made again"
    rm -rf "$build"
fi
# Whoever hands out the zip or the setup hands out this source with it; the
# notice in them names what it holds.
rm -rf "$build/qt-source"
mkdir -p "$build"
cp -R "$qt/source" "$build/qt-source"
cp "$qt.toolchain.cmake" "$build/qt-source/mingw-w64-x86_64.cmake"
configure_options >"$build/qt-source/configure-options.txt"
# Debian's patch series has Qt's packages skip finding their plugins, which a
# Debian package never needs; the Windows build ships them, so it finds them.
"$qt/bin/qt-cmake" -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQT_SKIP_AUTO_PLUGIN_INCLUSION=OFF \
    -DQUORBEL_HOST_GENERATOR="$root/build/pictures/generate_pictures" \
    -DQUORBEL_HOST_BITMAPVARIANTS="$root/build/tests/offscreen/tst_bitmapvariants" \
    -DQUORBEL_FONT_FILES="$(IFS=';'; echo "${fonts[*]}")" \
    -DQUORBEL_QT_SOURCE="$build/qt-source" >/dev/null
cmake --build "$build" --parallel "$jobs"
(cd "$build" && cpack -G ZIP && cpack -G NSIS && cpack -G External)
package=$(sed -n 's/^QUORBEL_WINDOWS_PACKAGE:INTERNAL=//p' "$build/CMakeCache.txt")
ls -l "$build/$package".{zip,exe,msi} "$build/qt-source"
case $package in
*-test)
    step "Qt $qt_version raises no UI Automation notifications, so Windows screen readers hear none of Quorbel's" \
        "announcements: these files are named $package, for testing only; release files need Qt 6.8 (Debian 13)" ;;
esac
