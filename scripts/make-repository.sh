#!/usr/bin/env bash
# Makes a signed apt repository of Quorbel packages that any static web server
# or shared folder can serve, for laptops of the Debian release it runs on.
#
# Usage: scripts/make-repository.sh [--name USER-ID] [--url URL] KEY-DIR REPOSITORY-DIR DEB...
#
# KEY-DIR holds the school's signing key. The first run makes the key there,
# named USER-ID (mode 700, no passphrase, so that later runs sign unattended;
# the folder's permissions are its only protection); later runs reuse it. Only the public
# key leaves the folder, as REPOSITORY-DIR/quorbel-archive-keyring.gpg.
#
# REPOSITORY-DIR is served as it is. Each run adds the packages given to its
# pool, keeps the ones already there, and makes the indexes anew with
# apt-ftparchive, so apt offers the highest version. --url names where the
# laptops will find the repository; it goes into the quorbel.sources written
# beside the keyring.
set -euo pipefail

usage() {
    echo "usage: $0 [--name USER-ID] [--url URL] KEY-DIR REPOSITORY-DIR DEB..." >&2
    exit 2
}

name="Quorbel-Paketquelle der Schule"
url=http://SERVER/quorbel
while [ $# -gt 0 ]; do
    case $1 in
    --name) name=${2:?$(usage)}; shift 2 ;;
    --url) url=${2:?$(usage)}; shift 2 ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
    esac
done
[ $# -ge 3 ] || usage
keys=$1 repository=$2
shift 2

for tool in gpg gpgconf apt-ftparchive dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing (packages gpg, apt-utils, dpkg)" >&2; exit 1; }
done
. /etc/os-release
codename=${VERSION_CODENAME:?/etc/os-release names no release}
architecture=$(dpkg --print-architecture)

for deb in "$@"; do
    [ "$(dpkg-deb -f "$deb" Package 2>/dev/null)" = quorbel ] || { echo "$0: $deb is no quorbel package" >&2; exit 1; }
done

mkdir -p "$keys"
chmod 700 "$keys"
keys=$(realpath "$keys")
export GNUPGHOME=$keys
# The agent that gpg starts lives only as long as this script.
trap 'gpgconf --kill gpg-agent 2>/dev/null || true' EXIT
gpg=(gpg --batch --quiet --no-tty --pinentry-mode loopback --passphrase '')
secret_key() {
    "${gpg[@]}" --with-colons --list-secret-keys 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }'
}
# The laptops trust one key, so a folder that has one keeps signing with it.
fingerprint=$(secret_key)
if [ -z "$fingerprint" ]; then
    echo "Making the signing key \"$name\" in $keys"
    "${gpg[@]}" --quick-generate-key "$name" ed25519 sign never
    fingerprint=$(secret_key)
fi

mkdir -p "$repository"
repository=$(realpath "$repository")
pool=pool/main/q/quorbel
mkdir -p "$repository/$pool"
for deb in "$@"; do
    cp "$deb" "$repository/$pool/"
done

cd "$repository"
binary=dists/$codename/main/binary-$architecture
rm -rf "dists/$codename"
mkdir -p "$binary"
apt-ftparchive packages pool >"$binary/Packages"
gzip -9n -k "$binary/Packages"
xz -k "$binary/Packages"
apt-ftparchive \
    -o APT::FTPArchive::Release::Origin=Quorbel \
    -o APT::FTPArchive::Release::Label=Quorbel \
    -o APT::FTPArchive::Release::Suite="$codename" \
    -o APT::FTPArchive::Release::Codename="$codename" \
    -o APT::FTPArchive::Release::Architectures="$architecture" \
    -o APT::FTPArchive::Release::Components=main \
    -o APT::FTPArchive::Release::Description="Quorbel for Debian $codename" \
    release "dists/$codename" >Release.new
# Written beside dists/, so that the index does not list itself.
mv Release.new "dists/$codename/Release"
"${gpg[@]}" --local-user "$fingerprint" --clearsign --output "dists/$codename/InRelease" "dists/$codename/Release"
"${gpg[@]}" --local-user "$fingerprint" --armor --detach-sign --output "dists/$codename/Release.gpg" "dists/$codename/Release"

"${gpg[@]}" --export "$fingerprint" >quorbel-archive-keyring.gpg.new
mv quorbel-archive-keyring.gpg.new quorbel-archive-keyring.gpg
cat >quorbel.sources <<EOF
Types: deb
URIs: $url
Suites: $codename
Components: main
Signed-By: /etc/apt/keyrings/quorbel-archive-keyring.gpg
EOF
chmod -R a+rX "$repository"

echo "Signed $repository for $codename with key $fingerprint:"
awk '/^Package:/ { p = $2 } /^Version:/ { print "  " p " " $2 }' "$binary/Packages"
