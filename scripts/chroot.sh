# The one place that makes a Debian chroot, runs commands in it, mounts what
# they need and removes it again, and the one place that finds this machine's
# Debian archives; sourced by scripts/fresh-debian.sh, scripts/arm64-fresh.sh,
# scripts/setup.sh (which removes build/ with it), scripts/debian-source.sh,
# the tests in tests/packaging/, and scripts/windows.sh for the archives alone.
# Whatever is mounted for a chroot is mounted in a mount namespace of its own,
# with private propagation: nothing mounted there reaches the host, and all of
# it goes when the namespace's last process ends, however that ends. So the
# host never has anything mounted below a chroot to forget.

chroot_helper=${BASH_SOURCE[0]}

# debian_archives: the Debian archives this machine's own apt reads packages
# from, in the order of its sources, a line each with tab-separated fields:
# URI, SUITE and COMPONENT as the sources name them, then the archive's LABEL
# and CODENAME as its Release file gives them. Others' archives are left out.
debian_archives() {
    local tab=$'\t'
    apt-get indextargets --format "\$(ORIGIN)$tab\$(REPO_URI)$tab\$(RELEASE)$tab\$(COMPONENT)$tab\$(LABEL)$tab\$(CODENAME)" \
        'Created-By: Packages' | awk -F '\t' -v OFS='\t' '$1 == "Debian" { print $2, $3, $4, $5, $6 }'
}

# debian_mirror: the mirror this machine's own apt uses for Debian itself, the
# first Debian archive its package lists came from (not its security or
# updates suites); Debian's own address where the machine has none.
debian_mirror() {
    debian_archives 2>/dev/null \
        | awk -F '\t' '$4 == "Debian" && $5 !~ /-/ && uri == "" { uri = $1 }
               END { print (uri == "" ? "http://deb.debian.org/debian" : uri) }'
}

# mirror_answers MIRROR SUITE: whether MIRROR serves SUITE, asked through apt,
# so with this machine's proxy settings.
mirror_answers() {
    local scratch status
    scratch=$(mktemp -d) || return 1
    /usr/lib/apt/apt-helper -o APT::Sandbox::User=root download-file "${1%/}/dists/$2/InRelease" "$scratch/InRelease" \
        >/dev/null 2>&1
    status=$?
    rm -rf "$scratch"
    return "$status"
}

# debian_suite 12|13|CODENAME: the codename of that Debian release. Anything
# but 12, 13 or a word of small letters is refused: the name becomes part of
# folders that the scripts make and remove.
debian_suite() {
    case $1 in
    12) echo bookworm ;;
    13) echo trixie ;;
    *[!abcdefghijklmnopqrstuvwxyz]* | '')
        echo "not a Debian release: '$1'; give 12, 13 or a codename such as trixie" >&2
        return 2
        ;;
    *) echo "$1" ;;
    esac
}

# make_chroot SUITE TARGET MIRROR [MMDEBSTRAP-OPTION]...: a Debian SUITE made
# from nothing into TARGET, a folder or a tarball. Its one apt source is MIRROR's
# SUITE: no other source of this machine goes in. Its dpkg syncs nothing to
# disk, there and in what is installed later: each such Debian is thrown away,
# and the syncing took a tenth of each install's time.
make_chroot() {
    local suite=$1 target=$2 mirror=$3
    shift 3
    unshare --mount --propagation private -- mmdebstrap --dpkgopt=force-unsafe-io "$@" "$suite" "$target" "$mirror"
}

# chroot_command ROOT [ENV-OPTION]... [NAME=VALUE]... COMMAND [ARGUMENT]...:
# sets the array command to what runs COMMAND in ROOT with no environment but
# PATH, HOME and the NAME=VALUEs; ENV-OPTIONs are env's, such as
# --chdir=FOLDER. The arguments stay arguments: nothing goes through a shell.
# env execs chroot, which execs env, which execs COMMAND, so a command started
# with & has the process id of the program.
chroot_command() {
    local root=$1
    shift
    command=(env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
        chroot "$root" /usr/bin/env "$@")
}

# in_chroot ROOT [ENV-OPTION]... [NAME=VALUE]... COMMAND [ARGUMENT]...: runs
# it so, with nothing mounted: apt, dpkg and the program need no /proc.
in_chroot() {
    local command
    chroot_command "$@"
    "${command[@]}"
}

# in_mounted_chroot ROOT [ENV-OPTION]... [NAME=VALUE]... COMMAND [ARGUMENT]...:
# the same, with /proc, /sys, /dev and a /dev/shm and /run of its own in ROOT, in
# a mount namespace and a process namespace of its own. When COMMAND ends, or
# this is killed, every process it left behind is killed and every mount goes.
# Each folder of this machine in the array chroot_binds is bound at the same
# place in ROOT, so that what the command writes there stays on this machine.
in_mounted_chroot() {
    local root=$1 command folder binds=()
    shift
    for folder in ${chroot_binds[@]+"${chroot_binds[@]}"}; do
        binds+=(--bind "$folder")
    done
    chroot_command "$root" "$@"
    unshare --mount --propagation private --pid --fork --kill-child -- \
        bash "$chroot_helper" --mounted "$root" ${binds[@]+"${binds[@]}"} "${command[@]}"
}

# mounted_below FOLDER: whether anything is mounted at FOLDER or below it, as
# this process sees it. All of /proc/self/mountinfo is read: a reader that left
# early would let a pipeline under pipefail report no match.
mounted_below() {
    local escaped=$1
    # mountinfo writes a backslash, blank, tab and newline in octal.
    escaped=${escaped//\\/\\134}
    escaped=${escaped// /\\040}
    escaped=${escaped//$'\t'/\\011}
    escaped=${escaped//$'\n'/\\012}
    folder=$escaped awk 'BEGIN { folder = ENVIRON["folder"] }
        $5 == folder || index($5, folder "/") == 1 { found = 1 }
        END { exit !found }' /proc/self/mountinfo
}

# remove_chroot FOLDER: deletes FOLDER, but never through a mount. With
# anything mounted at or below it, it leaves FOLDER as it is, says so and
# returns 1.
remove_chroot() {
    local folder
    [ -e "$1" ] || return 0
    folder=$(realpath "$1")
    if [ "$folder" = / ]; then
        echo "remove_chroot: will not delete /" >&2
        return 1
    fi
    if mounted_below "$folder"; then
        echo "something is still mounted below $folder; it is left as it is" >&2
        return 1
    fi
    rm -rf --one-file-system "$folder"
}

# chroot_work NAME [KEEP]: sets work to a new folder /var/tmp/NAME.XXXXXX and
# chroot_dir to the chroot's place in it, and has the script remove that
# folder when it ends, by exit or by a signal, but never through a mount. With
# KEEP not empty the chroot stays, and the script says where.
chroot_work() {
    work=$(mktemp -d "/var/tmp/$1.XXXXXX") || return 1
    chroot_dir=$work/root
    keep_chroot=${2:-}
    trap finish_chroot_work EXIT
    trap 'exit 130' INT TERM
}
finish_chroot_work() {
    local status=$?
    if [ -n "$keep_chroot" ]; then
        echo "The chroot stays in $chroot_dir"
    else
        remove_chroot "$work" || status=1
    fi
    exit "$status"
}

# debian_with_clone SUITE MIRROR REPOSITORY COMMIT: makes Debian SUITE from
# nothing in $chroot_dir (after chroot_work), from MIRROR, with git, and clones
# COMMIT of REPOSITORY into its /work/quorbel, as CI has its checkout.
debian_with_clone() {
    local suite=$1 mirror=$2 repository=$3 commit=$4 start=$SECONDS
    echo "== Debian $suite from nothing, from $mirror"
    make_chroot "$suite" "$chroot_dir" "$mirror" --variant=apt --include=git,ca-certificates
    echo "Debian $suite made in $((SECONDS - start)) s"
    echo "== Cloning $commit"
    git clone --quiet --no-checkout "$repository" "$chroot_dir/work/quorbel"
    git -C "$chroot_dir/work/quorbel" checkout --quiet --detach "$commit"
}

# in_ci COMMAND [ARGUMENT]...: runs COMMAND in the clone that debian_with_clone
# made, with no environment but what CI has: no display, no locale, no session,
# no standard input. Each gets its /proc, /sys, /dev and /run mounted for it
# alone, and all of it goes when the command ends.
in_ci() {
    in_mounted_chroot "$chroot_dir" --chdir=/work/quorbel CI=true "$@" </dev/null
}

# Run as a script, inside the namespaces of in_mounted_chroot: mounts, then
# runs the command. The chroot's root is bound onto itself first, so that
# it is a mount point and a mount namespace can be made private inside it too.
if [ "${BASH_SOURCE[0]}" = "$0" ] && [ "${1:-}" = --mounted ]; then
    set -eu
    shift
    root=$1
    shift
    mkdir -p "$root/proc" "$root/sys" "$root/dev" "$root/run"
    mount --bind "$root" "$root"
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs tmpfs "$root/dev/shm"
    mount -t tmpfs tmpfs "$root/run"
    while [ "$1" = --bind ]; do
        mkdir -p "$root$2"
        mount --bind "$2" "$root$2"
        shift 2
    done
    # As the first process of its process namespace, this shell passes on the
    # signals that the kernel would not give to a first process without a
    # handler, and ends with the command; the kernel then ends whatever the
    # command left behind. The command keeps the standard input.
    "$@" <&0 &
    child=$!
    for signal in TERM INT HUP; do
        trap "kill -$signal $child 2>/dev/null" "$signal"
    done
    while :; do
        wait "$child" && exit 0 || status=$?
        kill -0 "$child" 2>/dev/null || exit "$status"
    done
fi
