#!/usr/bin/env bash
# Builds Quorbel for 64-bit Windows on Debian 12 or 13 and leaves the zip and
# the setup program in build-windows/. Installs the cross compiler, NSIS and
# Wine where they are missing, fetches Debian's own source of the Qt that this
# machine's Qt tools are, builds of it only what Quorbel needs and keeps that
# build in a cache outside the tree, reused while the version and the options
# are the same. The picture set is drawn by the generator built for this machine.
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

# The program for this machine first: its generator draws the pictures, and
# it installs the host's Qt tools that the Windows Qt is built with.
step "Quorbel for this machine, for its picture generator"
"$root/scripts/setup.sh" run

# The cross compiler and what Qt's build needs beside it; NSIS for the setup
# program, osslsigncode to sign it; Wine, unzip, openssl and ImageMagick for
# its tests.
source "$root/scripts/packages.sh"
install_missing g++-mingw-w64-x86-64-posix ninja-build dpkg-dev xz-utils nsis osslsigncode wine wine64 unzip openssl \
    imagemagick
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
qt_cmake_options=(-DFEATURE_tabletevent=OFF)
# From Qt 6.5 on, Qt compiles its sources in batches, in a part of the time.
if dpkg --compare-versions "$qt_version" ge 6.5; then
    qt_options+=(-unity-build)
fi
# The Windows 11 style of Qt 6.7 and later draws its shadows with the graphics
# effects, which need the graphics view; before, nothing of Quorbel's does.
if dpkg --compare-versions "$qt_version" lt 6.7; then
    qt_options+=(-no-feature-graphicsview)
fi
toolchain=$root/cmake/mingw-w64-x86_64.cmake
key=$( { echo "$source_version $compiler_version"; printf '%s\n' "${qt_options[@]}" "${qt_cmake_options[@]}"; cat "$toolchain"; } \
    | sha256sum | cut -c1-12)
qt=$cache/qt-$qt_version-windows-x64-$key

if [ -f "$qt/.complete" ]; then
    step "Qt $qt_version for Windows from the cache, $qt"
else
    step "Qt $qt_version for Windows, built from Debian's source package qt6-base $source_version"
    work=$cache/work-$key
    rm -rf "$work"
    mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/source"
    # The machine's own sources stay as they are: a deb-src line for each
    # Debian suite its apt reads, in an apt configuration of this build's own,
    # checked against Debian's archive key.
    apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT) $(ORIGIN)' 'Created-By: Packages' \
        | awk '$4 == "Debian" { print "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] " $1 " " $2 " " $3 }' \
        | sort -u >"$work/apt/sources.list"
    [ -s "$work/apt/sources.list" ] || { echo "this machine's apt reads no Debian suite" >&2; exit 1; }
    apt=(apt-get -q -o Dir::Etc::SourceList="$work/apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
        -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache" -o APT::Sandbox::User=root)
    "${apt[@]}" update
    (cd "$work/source" && "${apt[@]}" source --download-only "qt6-base=$source_version")
    orig=$(ls "$work"/source/qt6-base_*.orig.tar.*)
    tar -C "$work/source" -xf "$orig"
    src=$(ls -d "$work"/source/qtbase-everywhere-src-*/)

    mkdir -p "$qt"
    cp "$toolchain" "$qt/mingw-w64-x86_64.cmake"
    mkdir -p "$work/build"
    (cd "$work/build" && "$src/configure" -prefix "$qt" "${qt_options[@]}" -qt-host-path /usr -- \
        -G Ninja -DCMAKE_TOOLCHAIN_FILE="$qt/mingw-w64-x86_64.cmake" \
        -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
        "${qt_cmake_options[@]}") >"$work/configure.log" 2>&1 \
        || { tail -n 40 "$work/configure.log" >&2; exit 1; }
    start=$SECONDS
    cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1 \
        || { tail -n 40 "$work/build.log" >&2; exit 1; }
    cmake --install "$work/build" >/dev/null
    step "Qt built in $((SECONDS - start)) s"
    # Where the shipped Qt comes from, for its licence.
    cp "$work/source/"qt6-base_*.dsc "$qt/"
    rm -rf "$work"
    touch "$qt/.complete"
fi

step "Quorbel for Windows"
build=$root/build-windows
# A build folder made against another Qt (another version, other options)
# cannot be configured again: its toolchain is that Qt's.
if [ -f "$build/CMakeCache.txt" ] && ! grep -qxF "Qt6_DIR:PATH=$qt/lib/cmake/Qt6" "$build/CMakeCache.txt"; then
    step "build-windows/ was made with another Qt: made again"
    rm -rf "$build"
fi
fonts=()
for face in 'Liberation Sans' 'Liberation Sans:bold' 'Liberation Sans Narrow' 'Liberation Sans Narrow:bold'; do
    fonts+=("$(fc-match -f '%{file}' "$face")")
done
licences=(/usr/share/common-licenses/LGPL-3 /usr/share/common-licenses/GPL-3)
"$qt/bin/qt-cmake" -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUORBEL_HOST_GENERATOR="$root/build/pictures/generate_pictures" \
    -DQUORBEL_HOST_BITMAPVARIANTS="$root/build/tests/tst_bitmapvariants" \
    -DQUORBEL_FONT_FILES="$(IFS=';'; echo "${fonts[*]}")" \
    -DQUORBEL_QT_SOURCE="$(ls "$qt"/qt6-base_*.dsc)" >/dev/null
cmake --build "$build" --parallel "$jobs"
(cd "$build" && cpack -G ZIP && cpack -G NSIS)
ls -l "$build"/quorbel-*-windows-x64.{zip,exe}
