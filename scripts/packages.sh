# Installing from Debian's packages what a script needs and this machine lacks;
# sourced by scripts/setup.sh, scripts/windows.sh and scripts/fresh-debian.sh.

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
