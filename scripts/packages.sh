# Installing from Debian's packages what a script needs and this machine lacks,
# and the lists of what the builds need; sourced by scripts/setup.sh,
# scripts/arm64.sh, scripts/windows.sh and the scripts that make a Debian from
# nothing.

sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
# How long a script waits for another apt or dpkg to finish, in seconds.
apt_lock_wait=1800

# apt_get ARGUMENT...: apt-get, waiting while another apt or dpkg runs. apt
# waits for dpkg's lock itself; for the package lists' and the downloads'
# locks it does not, so a run that found those taken is tried again.
apt_get() {
    local errors status started=$SECONDS said=
    errors=$(mktemp) || return 1
    while :; do
        status=0
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$apt_lock_wait" "$@" 2>"$errors" \
            || status=$?
        if [ "$status" != 0 ] && grep -q '^E: Could not get lock' "$errors" \
            && [ $((SECONDS - started)) -lt "$apt_lock_wait" ]; then
            [ -n "$said" ] || echo "Waiting for another apt or dpkg to finish: $(grep -m1 '^E: Could not get lock' "$errors")"
            said=yes
            sleep 5
            continue
        fi
        cat "$errors" >&2
        rm -f "$errors"
        return "$status"
    done
}

updated=
apt_update() {
    [ -n "$updated" ] && return
    apt_get update -q
    updated=yes
}
# A machine made from nothing has no package lists, and package names are
# looked up in them. apt may keep the lists compressed (Acquire::GzipIndexes).
compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null || apt_update

# has_package NAME: whether this release has a package of that name.
has_package() {
    [ -n "$(apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: //p' | grep -v '(none)')" ]
}

# install_missing PACKAGE...: installs those of them that are not installed.
install_missing() {
    local package missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$package")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    echo "Installing from Debian: ${missing[*]}"
    apt_update
    apt_get install -y -q --no-install-recommends "${missing[@]}"
}

# package_list run|test|arm64: sets the array packages to what the run
# command, the test command or the build for arm64 on this amd64 machine needs.
package_list() {
    # The design's fonts map to Liberation Sans (from fonts-liberation2 on Debian 12,
    # fonts-liberation since) and Liberation Sans Narrow, which came with
    # fonts-liberation until Debian 13 gave it a package of its own.
    local narrow=fonts-liberation
    has_package fonts-liberation-sans-narrow && narrow=fonts-liberation-sans-narrow
    packages=(cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev fonts-liberation
        fonts-liberation2 "$narrow" fontconfig)
    [ "$1" != run ] || return 0
    # Debian's package tools: debhelper builds the package from debian/ with
    # its Build-Depends; dpkg-shlibdeps and file find its dependencies, lintian
    # checks it. The validators of what a desktop reads; xprop reads the window
    # class a desktop matches with the entry. A real X server to look at the
    # window, a hand to type into it, eyes for the screenshots; two window
    # managers with different frames and the tools to measure them.
    packages+=(build-essential debhelper dpkg-dev pkgconf file lintian desktop-file-utils appstream
        xvfb xdotool imagemagick libx11-dev openbox icewm x11-utils)
    # A school's signed repository: gpg and its agent sign, apt-ftparchive
    # writes the indexes.
    packages+=(gpg gpg-agent apt-utils xz-utils)
    if [ "$1" = arm64 ]; then
        # Debian 12 has the static emulator in qemu-user-static; Debian 13 builds
        # qemu-user itself statically, and its qemu-user-static only depends on it.
        local qemu=qemu-user-static
        apt-cache depends qemu-user-static 2>/dev/null | grep -q 'Depends: qemu-user$' && qemu=qemu-user
        # This machine's compiler and Qt above draw the pictures to compare
        # with, and give the CMake files through which the arm64 build finds
        # Qt's moc, uic and rcc. The cross compiler, Debian's arm64 libraries,
        # pkgconf's arm64 name for the package's Build-Depends, and the
        # emulator; clang and libFuzzer's arm64 runtime for the fuzz targets.
        packages+=(crossbuild-essential-arm64 "$qemu" qt6-base-dev:arm64 qt6-svg-dev:arm64 libgl-dev:arm64
            libx11-dev:arm64 libbenchmark-dev:arm64 pkgconf:arm64 clang libclang-rt-dev:arm64)
        return 0
    fi
    # clang and its runtime for the fuzz targets; valgrind to see what Qt's
    # own libraries do with our pictures; a D-Bus session with an
    # accessibility bus and the screen readers' library to read the window.
    packages+=(clang libclang-rt-dev valgrind)
    # Qt's GTK platform theme, to look at the window under GNOME's dark theme.
    packages+=(qt6-gtk-platformtheme)
    packages+=(dbus-daemon dbus-bin at-spi2-core python3 python3-pyatspi)
    # Orca, the screen reader, to hear what a child hears, and the speech
    # server it speaks through (the test gives it a voice that says nothing).
    packages+=(orca speech-dispatcher)
    # A Wayland compositor with its XWayland, and Qt's Wayland plugin, to run
    # the program on a Wayland desktop both ways.
    packages+=(weston xwayland qt6-wayland)
    # Google Benchmark for the figures beside their floors.
    packages+=(libbenchmark-dev)
    # The laptop that uses the school's repository: gpgv checks a signature
    # against the school's keyring alone (Debian 13's apt no longer brings
    # it), mmdebstrap makes the Debian from nothing, piuparts tests
    # installing and purging.
    packages+=(gpgv mmdebstrap piuparts)
}
