# A school's laptop, as a Debian made from nothing that takes Quorbel from the
# school's repository; sourced by tests/packaging/school-repository.sh and
# scripts/arm64-fresh.sh.

# school_sources ROOT REPOSITORY [URL]: gives the Debian in ROOT what an admin
# copies from the school's repository that make-repository.sh made in
# REPOSITORY: its keyring, its source and its pin. With URL the source names
# that address instead of the repository's own.
school_sources() {
    local root=$1 repository=$2 url=${3:-}
    mkdir -p "$root/etc/apt/keyrings" "$root/etc/apt/preferences.d" "$root/etc/apt/sources.list.d" || return 1
    cp "$repository/quorbel-archive-keyring.gpg" "$root/etc/apt/keyrings/" || return 1
    chmod 644 "$root/etc/apt/keyrings/quorbel-archive-keyring.gpg"
    if [ -n "$url" ]; then
        sed "s|^URIs: .*|URIs: $url|" "$repository/quorbel.sources" >"$root/etc/apt/sources.list.d/quorbel.sources"
    else
        cp "$repository/quorbel.sources" "$root/etc/apt/sources.list.d/"
    fi || return 1
    cp "$repository/quorbel.pref" "$root/etc/apt/preferences.d/"
}
