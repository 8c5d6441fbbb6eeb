# Installing from Debian's packages what a script needs and this machine lacks;
# sourced by scripts/setup.sh and scripts/windows.sh.

sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
updated=
apt_update() {
    [ -n "$updated" ] && return
    $sudo apt-get update -q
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
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}
