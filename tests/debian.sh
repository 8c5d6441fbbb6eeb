#!/usr/bin/env bash
# The package as a school's laptops get it: a Debian of the release this runs
# on, made from nothing, that installs Quorbel from a signed repository served
# on the loopback address, upgrades it, and purges it again; and piuparts.
# Needs root: the Debian is a chroot.
# Usage: debian.sh base WORK-DIR
#        debian.sh school SOURCE-DIR WORK-DIR PACKAGE-DIR HIGHER-VERSION CLOSE-HELPER
#        debian.sh piuparts WORK-DIR PACKAGE-DIR
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)

fail() {
    echo "FAIL: $*" >&2
    if [ -s "${log:-}" ]; then
        echo "--- output:" >&2
        tail -n 60 "$log" >&2
    fi
    exit 1
}

step() {
    echo "$(date +%T) $*"
}

[ "$(id -u)" = 0 ] || fail "this test makes a Debian chroot and needs root"
. /etc/os-release
codename=${VERSION_CODENAME:?/etc/os-release names no release}

# The machine's own apt sources, so the chroot uses the mirror the machine uses.
host_sources() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && grep -qE '^[[:space:]]*(deb|Types:)' "$file" && echo "$file"
    done
}

# in_chroot ROOT COMMAND...: runs COMMAND in ROOT with a clean environment.
# Neither apt nor the program needs /proc there, so nothing is mounted and
# nothing is left to unmount, however the test ends; it also runs unchanged
# inside a chroot, where a mount namespace could not make its mounts private.
# chroot_command sets $command to that; env execs chroot, which execs the
# command, so a command started with & has the process id of the program.
chroot_command() {
    local root=$1
    shift
    command=(env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive
        ${DISPLAY:+DISPLAY=$DISPLAY} ${XDG_RUNTIME_DIR:+XDG_RUNTIME_DIR=/tmp/runtime}
        chroot "$root" "$@")
}
in_chroot() {
    local command
    chroot_command "$@"
    "${command[@]}"
}

# remove_tree DIR: deletes DIR, but never through a mount.
remove_tree() {
    [ -e "$1" ] || return 0
    if findmnt -R -n -o TARGET "$(realpath "$1")" >/dev/null 2>&1 \
        || grep -q " $(realpath "$1")/" /proc/mounts; then
        fail "something is still mounted below $1; it is left as it is"
    fi
    rm -rf --one-file-system "$1"
}

action=${1:?usage: debian.sh base|school|piuparts ...}
case $action in
base)
    work=${2:?work dir}
    ;;
school)
    source_dir=$(realpath "${2:?source dir}")
    work=${3:?work dir}
    package_dir=$(realpath "${4:?package dir}")
    higher_version=${5:?higher version}
    closer=$(realpath "${6:?close helper}")
    ;;
piuparts)
    work=${2:?work dir}
    package_dir=$(realpath "${3:?package dir}")
    ;;
*)
    fail "unknown action $action"
    ;;
esac
mkdir -p "$work"
work=$(realpath "$work")
log=$work/$action.log
: >"$log"
base=$work/debian-$codename.tar.gz

case $action in
base)
    step "making a Debian $codename from nothing with the mirrors of $(host_sources | tr '\n' ' ')"
    rm -f "$base"
    mapfile -t sources < <(host_sources)
    [ ${#sources[@]} -gt 0 ] || fail "this machine has no apt sources to take the mirror from"
    partial=$work/debian-$codename.partial.tar.gz
    mmdebstrap --variant=apt --quiet "$codename" "$partial" "${sources[@]}" >"$log" 2>&1 \
        || fail "mmdebstrap could not make a Debian $codename"
    mv "$partial" "$base"
    step "ok: made $(basename "$base"), $(du -m "$base" | cut -f1) MB"
    ;;
esac

# The school: its packages, key and repository, and a laptop that uses them.
if [ "$action" = school ]; then
    source "$here/xsession.sh"
    root=$work/laptop
    served=$work/served
    keys=$work/school-keys
    server= xvfb= pid= higher_build=
    cleanup() {
        [ -n "$pid" ] && kill "$pid" 2>/dev/null
        [ -n "$higher_build" ] && kill -- "-$higher_build" 2>/dev/null
        [ -n "$server" ] && kill "$server" 2>/dev/null
        [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
        wait 2>/dev/null
        GNUPGHOME=$keys gpgconf --kill gpg-agent 2>/dev/null
        GNUPGHOME=$work/other-keys gpgconf --kill gpg-agent 2>/dev/null
    }
    trap cleanup EXIT

    lower=$(ls "$package_dir"/quorbel_*_amd64.deb) || fail "no package in $package_dir"
    lower_version=$(dpkg-deb -f "$lower" Version)
    dpkg --compare-versions "$higher_version" gt "$lower_version" \
        || fail "$higher_version is not higher than $lower_version"

    # The higher version is built from the same tree while the laptop is made;
    # without debugging information, which the package strips anyway.
    higher_tree=$work/build-$higher_version
    rm -rf "$higher_tree" "$work/packages-$higher_version"
    set -m
    (cmake -S "$source_dir" -B "$higher_tree" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
            -DQUORBEL_VERSION="$higher_version" \
        && nice cmake --build "$higher_tree" --parallel 2 \
        && cpack --config "$higher_tree/CPackConfig.cmake" -B "$work/packages-$higher_version") \
        >"$work/build-$higher_version.log" 2>&1 &
    higher_build=$!
    set +m

    step "a laptop: Debian $codename unpacked from $(basename "$base")"
    [ -f "$base" ] || fail "no $base; the test debian_base makes it"
    remove_tree "$root"
    mkdir -p "$root"
    tar -C "$root" -xzf "$base" || fail "cannot unpack $base"
    # Quorbel runs without the recommended packages, as piuparts also shows; a
    # laptop without them downloads a third less.
    echo 'APT::Install-Recommends "false";' >"$root/etc/apt/apt.conf.d/90quorbel-test"
    in_chroot "$root" apt-get update -q >"$log" 2>&1 || fail "apt-get update in the fresh Debian failed"
    # Everything below / but what the kernel shows and what is thrown away at boot.
    snapshot() {
        (cd "$root" && find . -xdev \( -path ./proc -o -path ./tmp -o -path ./run \) -prune -o -print | LC_ALL=C sort)
    }
    snapshot >"$work/files-before"

    step "the school makes its key and its repository, and serves it on 127.0.0.1"
    rm -rf "$keys" "$work/other-keys" "$served"
    mkdir -p "$served"
    python3=/usr/bin/python3
    "$python3" -u -m http.server --bind 127.0.0.1 --directory "$served" 0 >"$work/server.log" 2>&1 &
    server=$!
    port=
    for _ in $(seq 100); do
        port=$(sed -n 's/^Serving HTTP on 127\.0\.0\.1 port \([0-9]*\).*/\1/p' "$work/server.log")
        [ -n "$port" ] && break
        sleep 0.1
    done
    [ -n "$port" ] || fail "the web server did not start: $(cat "$work/server.log")"
    url=http://127.0.0.1:$port
    "$here/../scripts/make-repository.sh" --url "$url/quorbel" "$keys" "$served/quorbel" "$lower" >"$log" 2>&1 \
        || fail "make-repository.sh failed"
    for file in dists/$codename/InRelease dists/$codename/Release.gpg quorbel-archive-keyring.gpg quorbel.sources; do
        [ -s "$served/quorbel/$file" ] || fail "the repository has no $file"
    done
    [ "$(stat -c %a "$keys")" = 700 ] || fail "the key folder is open to others: $(stat -c %a "$keys")"
    ! grep -rlq -- 'PRIVATE KEY' "$served" || fail "a secret key is in the repository"
    mkdir -p -m 700 "$work/look-gnupg"
    GNUPGHOME=$work/look-gnupg gpg --batch --list-packets "$served/quorbel/quorbel-archive-keyring.gpg" >"$work/keyring-packets" 2>&1
    grep -q '^:public key packet:' "$work/keyring-packets" || fail "the keyring holds no public key"
    ! grep -q '^:secret' "$work/keyring-packets" || fail "the keyring holds a secret key"
    ! dpkg-deb -c "$lower" | grep -qiE 'gnupg|\.gpg|keyring' || fail "the package holds key material"

    # add_sources URL: the one file and the keyring a laptop gets.
    add_sources() {
        mkdir -p "$root/etc/apt/keyrings"
        cp "$served/quorbel/quorbel-archive-keyring.gpg" "$root/etc/apt/keyrings/"
        chmod 644 "$root/etc/apt/keyrings/quorbel-archive-keyring.gpg"
        sed "s|^URIs: .*|URIs: $1|" "$served/quorbel/quorbel.sources" >"$root/etc/apt/sources.list.d/quorbel.sources"
    }

    step "a repository signed with another key is refused"
    "$here/../scripts/make-repository.sh" --name "Jemand anderes" "$work/other-keys" "$served/other-key" "$lower" \
        >"$log" 2>&1 || fail "make-repository.sh failed for the other key"
    add_sources "$url/other-key"
    if in_chroot "$root" apt-get update -q >"$log" 2>&1; then
        fail "apt-get update accepted a repository signed with a key the keyring does not hold"
    fi
    grep -q "other-key $codename InRelease' is not signed" "$log" \
        || fail "apt-get update failed, but not because the signature was refused"
    refusal=$(grep -m1 'is not signed' "$log")
    in_chroot "$root" apt-cache policy quorbel >"$log" 2>&1
    ! grep -q 'Candidate: [0-9]' "$log" || fail "apt offers quorbel from the refused repository"
    echo "  ok: $refusal"

    add_sources "$url/quorbel"
    step "apt-get update and apt-get install -y quorbel"
    in_chroot "$root" apt-get update -q >"$log" 2>&1 || fail "apt-get update with the school's repository failed"
    ! grep -qE '^(W|E):' "$log" || fail "apt-get update warned"
    in_chroot "$root" apt-get install -y -q quorbel >"$log" 2>&1 || fail "apt-get install -y quorbel failed"
    installed() {
        in_chroot "$root" dpkg-query -W -f '${Version}' quorbel 2>/dev/null
    }
    [ "$(installed)" = "$lower_version" ] || fail "installed is $(installed), not $lower_version"
    in_chroot "$root" dpkg-query -L quorbel >"$work/files-of-quorbel" || fail "dpkg knows no files of quorbel"

    # start_in_chroot: starts quorbel from / as a user types it and checks the
    # start picture on screen.
    start_in_chroot() {
        local wid
        local command
        mkdir -p -m 700 "$root/tmp/runtime"
        chroot_command "$root" sh -c 'cd / && exec quorbel'
        "${command[@]}" >"$log" 2>&1 &
        pid=$!
        wid=$(timeout 20 xdotool search --sync --onlyvisible --all --pid "$pid" --name '^ Quorbel$' | head -n 1)
        [ -n "$wid" ] || fail "no window titled ' Quorbel' appeared"
        [ "$(readlink -f "/proc/$pid/cwd")" = "$root/usr/share/quorbel" ] \
            || fail "the program runs in $(readlink -f "/proc/$pid/cwd")"
        screen_matches "$root/usr/share/quorbel/bilder/bild_start_1x1.bmp" 16 280 400 220 yes \
            || fail "the start picture is not on screen"
        close_window "$wid" "$pid" || fail "closing the window did not end the program"
        pid=
        [ "$status" = 0 ] || fail "the program ended with status $status"
        echo "  ok: quorbel $(installed), started from /, showed the start picture and ended with status 0"
    }
    start_xvfb "$work" || fail "no X server"
    step "starting quorbel $(installed)"
    start_in_chroot

    step "waiting for the build of $higher_version"
    wait "$higher_build" || { log=$work/build-$higher_version.log; fail "the build of $higher_version failed"; }
    higher_build=
    higher=$work/packages-$higher_version/quorbel_${higher_version}_amd64.deb
    [ -f "$higher" ] || fail "the build made no $(basename "$higher")"

    step "the school adds $higher_version; apt-get upgrade"
    "$here/../scripts/make-repository.sh" --url "$url/quorbel" "$keys" "$served/quorbel" "$higher" >"$log" 2>&1 \
        || fail "make-repository.sh failed to add $higher_version"
    in_chroot "$root" apt-get update -q >"$log" 2>&1 || fail "apt-get update after the new version failed"
    in_chroot "$root" apt-get upgrade -y -q >"$log" 2>&1 || fail "apt-get upgrade -y failed"
    [ "$(installed)" = "$higher_version" ] || fail "after the upgrade $(installed) is installed, not $higher_version"
    start_in_chroot
    in_chroot "$root" dpkg-query -L quorbel >>"$work/files-of-quorbel"

    # no_file_left WHEN: no file that dpkg listed for quorbel is still there.
    no_file_left() {
        local path
        while read -r path; do
            if [ -e "$root$path" ] && [ ! -d "$root$path" ]; then
                fail "$path is left after $1"
            fi
        done <"$work/files-of-quorbel"
        echo "  ok: no file of quorbel is left after $1"
    }
    step "apt-get purge quorbel"
    in_chroot "$root" apt-get purge -y -q quorbel >"$log" 2>&1 || fail "apt-get purge -y quorbel failed"
    [ -z "$(installed)" ] || fail "quorbel is still known to dpkg after the purge: $(installed)"
    no_file_left "apt-get purge"

    step "a second install after the purge, and its purge"
    in_chroot "$root" apt-get install -y -q quorbel >"$log" 2>&1 || fail "the second apt-get install -y quorbel failed"
    [ "$(installed)" = "$higher_version" ] || fail "the second install is $(installed), not $higher_version"
    start_in_chroot
    in_chroot "$root" apt-get purge -y -q quorbel >"$log" 2>&1 || fail "the second apt-get purge failed"
    no_file_left "the second purge"

    # With the libraries apt brought along removed too, every file of the laptop
    # is as before the first install. Not compared: the books apt, dpkg and
    # debconf keep (lists, caches, the status, the answers and debconf's scratch
    # folder tmp.ci, logs) and ldconfig's cache, which the libraries' triggers
    # write; the admin's two files for the repository stay until the admin
    # deletes them.
    step "apt-get autoremove --purge, and every file compared with before the install"
    in_chroot "$root" apt-get autoremove --purge -y -q >"$log" 2>&1 || fail "apt-get autoremove --purge failed"
    books='^\./var/(lib/apt|cache/apt|lib/dpkg|cache/debconf|log|cache/ldconfig)(/|$)'
    snapshot | grep -vE "$books" \
        | grep -vxF -e ./etc/apt/sources.list.d/quorbel.sources -e ./etc/apt/keyrings/quorbel-archive-keyring.gpg \
        >"$work/files-after"
    grep -vE "$books" "$work/files-before" >"$work/files-before-kept"
    diff "$work/files-before-kept" "$work/files-after" >"$work/files-diff"
    [ ! -s "$work/files-diff" ] || { log=$work/files-diff; fail "the installs and purges changed the files of the laptop"; }
    echo "  ok: every file is as before the install"

    cleanup
    trap - EXIT
    remove_tree "$root"
    step "ok: installed, upgraded, purged and installed again from the school's repository"
fi

# piuparts installs, purges and installs again in a fresh chroot of its own,
# made from the same Debian, and compares the files before and after.
if [ "$action" = piuparts ]; then
    [ -f "$base" ] || fail "no $base; the test debian_base makes it"
    deb=$(ls "$package_dir"/quorbel_*_amd64.deb) || fail "no package in $package_dir"
    scratch=$work/piuparts-tmp
    remove_tree "$scratch"
    mkdir -p "$scratch"
    step "piuparts on $(basename "$deb") in Debian $codename"
    # The chroot keeps the machine's own sources, which mmdebstrap copied in.
    piuparts --basetgz "$base" --keep-sources-list --distribution "$codename" --tmpdir "$scratch" \
        --install-purge-install --log-file "$log" "$deb" >/dev/null 2>&1
    status=$?
    grep -E ' (INFO|WARN|WARNING|ERROR|FAIL): .*(PASS|FAIL|WARN|ERROR|Can.t test)' "$log" | sed 's/^/  /'
    [ "$status" = 0 ] || fail "piuparts failed with status $status"
    grep -q 'PASS: All tests.' "$log" || fail "piuparts did not say that all tests passed"
    remove_tree "$scratch"
    step "ok: piuparts passed"
fi
