#!/usr/bin/env bash
# Makes a signed apt repository of Quorbel packages that any static web server
# or shared folder can serve, for laptops of the Debian release it runs on.
#
# Usage: scripts/make-repository.sh [--name USER-ID] [--url URL] [--passphrase-file FILE] KEY-DIR REPOSITORY-DIR DEB...
#
# KEY-DIR holds the school's signing key. The first run makes the key there,
# named USER-ID; later runs reuse it. Without --passphrase-file the key has no
# passphrase, and the folder, mode 700, is its only protection; with it, the
# key is made with the passphrase in FILE's first line and unlocked with it on
# every run, still unattended, so that the key folder alone signs nothing. The
# key folder and the passphrase file must belong to the user who runs this
# (scripts/keyfolder.sh checks both), and the key folder must lie outside the
# folder that holds REPOSITORY-DIR, which a web server may serve as a whole:
# only the public key leaves the key folder, as
# REPOSITORY-DIR/quorbel-archive-keyring.gpg. Each run prints the key's
# fingerprint, for the admin to compare on the laptops.
#
# Each run adds the packages given to the pool of the release it runs on,
# keeps the ones already there, and makes that release's indexes anew with
# apt-ftparchive, so apt offers the highest version. The new indexes are made
# and signed beside the old ones and take their place only once signed: a run
# that fails leaves the repository as it was.
#
# --url names where the laptops will find the repository; it is needed the
# first time, goes into the quorbel.sources written beside the keyring, and
# later runs read it from there. quorbel.pref, the laptops' apt preferences,
# lets apt take the package quorbel from the repository and nothing else.
set -eEuo pipefail

usage() {
    echo "usage: $0 [--name USER-ID] [--url URL] [--passphrase-file FILE] KEY-DIR REPOSITORY-DIR DEB..." >&2
    exit 2
}
refuse() {
    echo "$0: $*" >&2
    exit 1
}

name= url= passphrase_file=
while [ $# -gt 0 ]; do
    case $1 in
    --name) [ $# -ge 2 ] || usage; name=$2; shift 2 ;;
    --url) [ $# -ge 2 ] || usage; url=$2; shift 2 ;;
    --passphrase-file) [ $# -ge 2 ] || usage; passphrase_file=$2; shift 2 ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
    esac
done
[ $# -ge 3 ] || usage
# Everything is made for its owner alone; what is served is opened below.
umask 077

# Every tool is looked for before anything is written, with the package it comes in.
for tool in gpg:gpg gpgconf:gpgconf gpg-agent:gpg-agent apt-ftparchive:apt-utils dpkg:dpkg dpkg-deb:dpkg \
    gzip:gzip xz:xz-utils cmp:diffutils awk:mawk sort:coreutils realpath:coreutils mktemp:coreutils \
    stat:coreutils cp:coreutils mv:coreutils rm:coreutils mkdir:coreutils chmod:coreutils find:findutils; do
    command -v "${tool%%:*}" >/dev/null || refuse "${tool%%:*} is missing (package ${tool#*:})"
done

# Real paths, through every link, also of folders that are not there yet.
keys=$(realpath -m -- "$1")
repository=$(realpath -m -- "$2")
shift 2
# A web server given the folder that holds the repository serves everything
# in it: the key must not be there either.
served=$(dirname -- "$repository")
source "$(dirname -- "${BASH_SOURCE[0]}")/keyfolder.sh"
if [ "$keys" = "$repository" ]; then
    refuse "the key folder and the repository are the same folder, $keys; the repository is served as it is, so keep the key apart from it"
elif within "$keys" "$repository"; then
    refuse "the key folder $keys lies in the repository $repository, which is served as it is; keep the key outside it"
elif within "$repository" "$keys"; then
    refuse "the repository $repository lies in the key folder $keys; keep the key folder apart from what is served"
elif within "$keys" "$served"; then
    refuse "the key folder $keys lies in $served beside the repository, where a web server serving $served would serve the key too; keep the key outside $served"
fi
problem=$(key_folder_problem "$keys")
[ -z "$problem" ] || refuse "$problem"
if [ -n "$passphrase_file" ]; then
    passphrase_file=$(realpath -m -- "$passphrase_file")
    problem=$(passphrase_file_problem "$passphrase_file")
    [ -z "$problem" ] || refuse "$problem"
    if within "$passphrase_file" "$keys"; then
        refuse "the passphrase file $passphrase_file lies in the key folder $keys, which would then sign alone; keep it elsewhere"
    elif within "$passphrase_file" "$served"; then
        refuse "the passphrase file $passphrase_file lies in $served beside the repository, where a web server would serve it; keep it elsewhere"
    fi
fi

. /etc/os-release
codename=${VERSION_CODENAME:?/etc/os-release names no release}
pool=pool/$codename/main/q/quorbel

# The packages, each under the name apt gives it, from its own fields; a pool
# file of that name is the same package or it is refused.
declare -A source_of
for deb in "$@"; do
    [ "$(dpkg-deb --field "$deb" Package 2>/dev/null)" = quorbel ] || refuse "$deb is no quorbel package"
    version=$(dpkg-deb --field "$deb" Version)
    architecture=$(dpkg-deb --field "$deb" Architecture)
    file=quorbel_${version#*:}_$architecture.deb
    for other in "$repository/$pool/$file" "${source_of[$file]:-}"; do
        if [ -f "$other" ] && ! cmp -s "$deb" "$other"; then
            refuse "$deb and $other are both quorbel $version for $architecture, with other contents; a new build needs a higher version"
        fi
    done
    source_of[$file]=$(realpath -- "$deb")
done

if [ -z "$url" ] && [ -f "$repository/quorbel.sources" ]; then
    url=$(awk '$1 == "URIs:" { print $2 }' "$repository/quorbel.sources")
    # What earlier versions of this script wrote when --url was left out.
    [ "$url" != http://SERVER/quorbel ] || url=
fi
[ -n "$url" ] || refuse "--url is needed the first time: the address where the laptops will find $repository"
[[ $url =~ ^[^[:space:]\"]+$ ]] || refuse "--url $url has a blank or a quote in it"

export GNUPGHOME=$keys
# No pinentry asks: the passphrase comes from its file, or there is none. Only
# the file's name is on gpg's command line.
if [ -n "$passphrase_file" ]; then
    gpg=(gpg --batch --quiet --no-tty --pinentry-mode loopback --passphrase-file "$passphrase_file")
else
    gpg=(gpg --batch --quiet --no-tty --pinentry-mode loopback --passphrase '')
fi
# signing_key FIELD: the key's fingerprint (fpr) or user id (uid), if the
# folder holds a secret key.
signing_key() {
    "${gpg[@]}" --with-colons --list-secret-keys 2>/dev/null | awk -F: -v field="$1" '$1 == field && found == "" { found = $10 } END { print found }'
}

# What is added, and the old and new indexes while they are swapped, so that a
# failure can put back what was there.
writing= added=() new= old=
cleanup() {
    local status=$?
    if [ "$status" != 0 ] && [ -n "$writing" ]; then
        if [ -n "$old" ] && [ ! -e "$repository/dists/$codename" ] && [ -d "$old/$codename" ]; then
            mv "$old/$codename" "$repository/dists/$codename"
        fi
        rm -f "${added[@]/#/$repository/}" "$repository/$pool"/.*.new "$repository"/quorbel-archive-keyring.gpg.new \
            "$repository"/quorbel.sources.new "$repository"/quorbel.pref.new
        echo "$0: $repository is left as it was" >&2
    fi
    [ -z "$new" ] || rm -rf "$new" "$new.Release"
    [ -z "$old" ] || rm -rf "$old"
    # The agent that gpg starts lives only as long as this script.
    [ ! -d "$keys" ] || gpgconf --kill gpg-agent 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# can_sign: whether the key signs with what this run was given, the
# passphrase file or no passphrase; gpg's reason in why if not.
why=
can_sign() {
    why=$(echo | "${gpg[@]}" --local-user "$fingerprint" --clearsign 2>&1 >/dev/null) && return 0
    why=$(tail -n 1 <<<"$why")
    return 1
}
# The laptops trust one key, so a folder that has one keeps signing with it;
# that it signs is known before anything is written.
fingerprint=
if [ -d "$keys" ]; then
    fingerprint=$(signing_key fpr)
fi
# protected: whether the key is kept under a passphrase, as gpg-agent keeps
# it in the file named by its keygrip; read, not tried, so nothing is written.
protected() {
    local grip
    grip=$("${gpg[@]}" --with-colons --with-keygrip --list-secret-keys "$fingerprint" 2>/dev/null \
        | awk -F: '$1 == "grp" { print $10; exit }')
    grep -qa 'protected-private-key' -- "$keys/private-keys-v1.d/$grip.key" 2>/dev/null
}
if [ -n "$fingerprint" ] && [ -n "$passphrase_file" ] && ! protected; then
    refuse "the key in $keys has no passphrase, and --passphrase-file gives it none; for a key with one, make a new key folder (the laptops then need its keyring)"
fi
if [ -n "$fingerprint" ] && ! can_sign; then
    if [ -n "$passphrase_file" ]; then
        refuse "the key in $keys does not sign with the passphrase in $passphrase_file ($why)"
    elif [[ $why == *[Pp]assphrase* ]]; then
        refuse "the key in $keys has a passphrase; give it with --passphrase-file ($why)"
    else
        refuse "the key in $keys cannot sign: $why"
    fi
fi

writing=yes
trap 'echo "$0: this failed with status $?: $BASH_COMMAND" >&2' ERR
if [ -n "$fingerprint" ]; then
    [ -z "$name" ] || echo "$0: $keys already holds the key \"$(signing_key uid)\"; it signs, and --name is not used" >&2
else
    name=${name:-Quorbel-Paketquelle der Schule}
    echo "Making the signing key \"$name\" in $keys${passphrase_file:+, protected by the passphrase in $passphrase_file}"
    # The folders above it are made as mkdir makes them for anyone; the key
    # folder alone is its owner's.
    (umask 022 && mkdir -p -- "$(dirname -- "$keys")")
    mkdir -p -m 700 "$keys"
    "${gpg[@]}" --quick-generate-key "$name" ed25519 sign never
    fingerprint=$(signing_key fpr)
    [ -n "$fingerprint" ] || refuse "$keys holds no secret key"
fi
echo "The key's fingerprint: $fingerprint"

# A web server that runs as its own user must reach the repository through
# every folder above it: those this run makes are open to all, as mkdir makes
# them for anyone.
(umask 022 && mkdir -p -- "$repository")
folder=$served
while [ "$folder" != / ]; do
    [ $((8#$(stat -c %a "$folder") & 8#001)) != 0 ] \
        || echo "$0: warning: $folder is closed to others (mode $(stat -c %a "$folder")), so a web server that runs as its own user cannot reach $repository" >&2
    folder=$(dirname -- "$folder")
done
mkdir -p "$repository/$pool" "$repository/dists"
cd "$repository"
for file in "${!source_of[@]}"; do
    [ ! -f "$pool/$file" ] || continue
    added+=("$pool/$file")
    cp "${source_of[$file]}" "$pool/.$file.new"
    mv "$pool/.$file.new" "$pool/$file"
done

# The release's indexes, for each architecture its pool holds.
new=$(mktemp -d "dists/.$codename.new.XXXXXX")
architectures=()
while read -r architecture; do
    [ "$architecture" = all ] || architectures+=("$architecture")
done < <(find "pool/$codename" -name '*.deb' -type f -exec dpkg-deb --field {} Architecture \; | sort -u)
[ ${#architectures[@]} -gt 0 ] || architectures=("$(dpkg --print-architecture)")
for architecture in "${architectures[@]}"; do
    binary=$new/main/binary-$architecture
    mkdir -p "$binary"
    apt-ftparchive --arch "$architecture" packages "pool/$codename" >"$binary/Packages"
    gzip -9n -k "$binary/Packages"
    xz -k "$binary/Packages"
done
# Written beside the folder, so that the index does not list itself.
apt-ftparchive \
    -o APT::FTPArchive::Release::Origin=Quorbel \
    -o APT::FTPArchive::Release::Label=Quorbel \
    -o APT::FTPArchive::Release::Suite="$codename" \
    -o APT::FTPArchive::Release::Codename="$codename" \
    -o APT::FTPArchive::Release::Architectures="${architectures[*]}" \
    -o APT::FTPArchive::Release::Components=main \
    -o APT::FTPArchive::Release::Description="Quorbel for Debian $codename" \
    release "$new" >"$new.Release"
mv "$new.Release" "$new/Release"
"${gpg[@]}" --local-user "$fingerprint" --clearsign --output "$new/InRelease" "$new/Release"
"${gpg[@]}" --local-user "$fingerprint" --armor --detach-sign --output "$new/Release.gpg" "$new/Release"

# The files for the laptops: the public key, the source and the pin. The pin
# names the server by its host name, which the laptop's source gives and no
# signed file can change; a file: or other address without a host is pinned by
# the Origin the indexes above name.
"${gpg[@]}" --export "$fingerprint" >quorbel-archive-keyring.gpg.new
cat >quorbel.sources.new <<EOF
Types: deb
URIs: $url
Suites: $codename
Components: main
Signed-By: /etc/apt/keyrings/quorbel-archive-keyring.gpg
EOF
host=
if [[ $url =~ ^[A-Za-z][A-Za-z0-9+.-]*://([^/@]*@)?(\[[^]/]*\]|[^]/:[]+) ]]; then
    host=${BASH_REMATCH[2]}
fi
if [ -n "$host" ]; then pin="origin \"$host\""; else pin="release o=Quorbel"; fi
cat >quorbel.pref.new <<EOF
# The school's repository gives the laptops quorbel and nothing else.
Package: quorbel
Pin: $pin
Pin-Priority: 500

Package: *
Pin: $pin
Pin-Priority: -1
EOF

# Only what is served is opened to others. Then everything takes its place by
# renaming alone.
chmod 644 quorbel-archive-keyring.gpg.new quorbel.sources.new quorbel.pref.new
chmod -R a+rX "$new" pool
chmod a+rX . dists
if [ -e "dists/$codename" ]; then
    old=$(mktemp -d "dists/.$codename.old.XXXXXX")
    mv "dists/$codename" "$old/"
fi
mv "$new" "dists/$codename"
new= added=()
for file in quorbel-archive-keyring.gpg quorbel.sources quorbel.pref; do
    mv "$file.new" "$file"
done

echo "Signed $repository for $codename (${architectures[*]}) with key $fingerprint:"
awk 'BEGIN { RS = ""; FS = "\n" }
    { for (i = 1; i <= NF; i++) if (split($i, f, ": ") == 2) field[f[1]] = f[2]
      print "  " field["Package"] " " field["Version"] " " field["Architecture"] }' "dists/$codename"/main/binary-*/Packages
