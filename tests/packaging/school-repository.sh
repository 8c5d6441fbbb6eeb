#!/usr/bin/env bash
# The package as a school's laptops get it: a Debian of the release this runs
# on, made from nothing, that installs Quorbel from a signed repository served
# on the loopback address by a web server running as nobody, which serves none
# of the key's files, upgrades it to a higher version built from the same
# tree, and purges it again.
# Usage: school-repository.sh WORK-DIR PACKAGE-DIR HIGHER-PACKAGE-DIR CLOSE-HELPER
set -uo pipefail
source "$(dirname "$0")/common.sh"
source "$packaging_tests/debian-common.sh"
source "$scripts/laptop.sh"
make_repository=$scripts/make-repository.sh
work_dir "${1:?work dir}" school
package_dir=$(realpath "${2:?package dir}")
higher_dir=$(realpath "${3:?higher package dir}")
closer=$(realpath "${4:?close helper}")
base=$(base_tarball)

# The laptop's commands, with a clean environment: apt and dpkg as an admin
# runs them, and the program with the display of the test.
laptop_command() {
    chroot_command "$root" LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
        ${DISPLAY:+"DISPLAY=$DISPLAY"} ${XDG_RUNTIME_DIR:+XDG_RUNTIME_DIR=/tmp/runtime} "$@"
}
in_laptop() {
    local command
    laptop_command "$@"
    "${command[@]}"
}

source "$packaging_tests/../lib/xsession.sh"
root=$work/laptop
keys=$work/school-keys
# The web server's folders, where a web server running as nobody reaches
# them whatever folder the work dir lies in. Below www/schule, which
# make-repository.sh makes, as it makes the repository in it.
www=$(mktemp -d /tmp/quorbel-www.XXXXXX)
chmod 755 "$www"
served=$www/www/schule
servers=() xvfb= pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ ${#servers[@]} = 0 ] || kill "${servers[@]}" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    for folder in "$keys" "$work/other-keys" "$work/locked-keys" "$work/locked-copy"; do
        GNUPGHOME=$folder gpgconf --kill gpg-agent 2>/dev/null
    done
    rm -rf "$www"
}
trap cleanup EXIT

lower=$(the_package "$package_dir") || fail "no package in $package_dir"
lower_version=$(dpkg-deb -f "$lower" Version)
# Built from the same tree as debhelper builds it, with a changelog entry of its own.
higher=$(the_package "$higher_dir") || fail "no package in $higher_dir"
higher_package_version=$(dpkg-deb -f "$higher" Version)
higher_version=${higher_package_version%-*}
dpkg --compare-versions "$higher_package_version" gt "$lower_version" \
    || fail "$higher_package_version is not higher than $lower_version"

step "a laptop: Debian $codename unpacked from $(basename "$base")"
[ -f "$base" ] || fail "no $base; the test debian_base makes it"
remove_tree "$root"
mkdir -p "$root"
tar -C "$root" -xzf "$base" || fail "cannot unpack $base"
# Quorbel runs without the recommended packages, as piuparts also shows; a
# laptop without them downloads a third less.
echo 'APT::Install-Recommends "false";' >"$root/etc/apt/apt.conf.d/90quorbel-test"
in_laptop apt-get update -q >"$log" 2>&1 || fail "apt-get update in the fresh Debian failed"
# Everything below / but what the kernel shows and what is thrown away at boot.
snapshot() {
    (cd "$root" && find . -xdev \( -path ./proc -o -path ./tmp -o -path ./run \) -prune -o -print | LC_ALL=C sort)
}
snapshot >"$work/files-before"

# serve FOLDER: a web server on 127.0.0.1 that serves FOLDER and nothing
# above it, as the user nobody, as a school's nginx serves as www-data;
# its address in url. FOLDER need not be there yet.
serve() {
    local server_log port=
    server_log=$work/server-$(basename "$1").log
    setpriv --reuid=nobody --regid=nogroup --clear-groups --no-new-privs \
        /usr/bin/python3 -u -m http.server --bind 127.0.0.1 --directory "$1" 0 >"$server_log" 2>&1 &
    servers+=($!)
    deadline=$((SECONDS + $(time_limit 10)))
    while [ "$SECONDS" -lt "$deadline" ]; do
        port=$(sed -n 's/^Serving HTTP on 127\.0\.0\.1 port \([0-9]*\).*/\1/p' "$server_log")
        [ -n "$port" ] && break
        sleep 0.1
    done
    [ -n "$port" ] || fail "the web server did not start: $(cat "$server_log")"
    url=http://127.0.0.1:$port
}
step "the school makes its key and its repository, in folders the script makes, served by nobody on 127.0.0.1"
rm -rf "$keys" "$work/other-keys" "$work/locked-keys"
serve "$served/quorbel"
school_url=$url
"$make_repository" --url "$school_url" "$keys" "$served/quorbel" "$lower" >"$log" 2>&1 \
    || fail "make-repository.sh failed"
fingerprint=$(sed -n "s/^The key's fingerprint: \([0-9A-F]\{40\}\)$/\1/p" "$log")
[ -n "$fingerprint" ] || fail "make-repository.sh did not print the key's fingerprint"
rm -rf "$work/look-gnupg"
mkdir -p -m 700 "$work/look-gnupg"
GNUPGHOME=$work/look-gnupg gpg --batch --show-keys --with-colons "$served/quorbel/quorbel-archive-keyring.gpg" \
    2>/dev/null | grep -qx "fpr:::::::::$fingerprint:" || fail "the fingerprint printed is not the keyring's"
made=$(stat -c '%a %n' "$www/www" "$served" "$served/quorbel")
[ "$(cut -d' ' -f1 <<<"$made" | sort -u)" = 755 ] || fail "the folders the script made are not open to a web server: $made"
setpriv --reuid=nobody --regid=nogroup --clear-groups cat "$served/quorbel/dists/$codename/InRelease" >/dev/null \
    || fail "nobody cannot read the repository in the folders the script made: $made"
echo "  ok: the folders the script made are 755 and nobody reads the repository; the key is $fingerprint"
for file in dists/$codename/InRelease dists/$codename/Release.gpg quorbel-archive-keyring.gpg quorbel.sources \
    quorbel.pref; do
    [ -s "$served/quorbel/$file" ] || fail "the repository has no $file"
done
closed=$(find "$served/quorbel" ! -perm -a+r -printf '%m %P\n')
[ -z "$closed" ] || fail "the web server cannot read all of the repository: $closed"

step "the key stays in its folder"
[ "$(stat -c %a "$keys")" = 700 ] || fail "the key folder is open to others: $(stat -c %a "$keys")"
open=$(find "$keys" -type f ! -perm 600 -printf '%m %P\n')
[ -z "$open" ] || fail "key files are open to others: $open"
# key_traces FOLDER: what in FOLDER is of the school's secret key, as GnuPG
# keeps it (a file named by its keygrip, holding "(private-key" or
# "(protected-private-key", also in their binary form) or exports it (an
# armored "PRIVATE KEY" block).
grips=$(GNUPGHOME=$keys gpg --batch --with-colons --with-keygrip --list-secret-keys | awk -F: '$1 == "grp" { print $10 }')
[ -n "$grips" ] || fail "gpg names no keygrip of the school's key"
key_traces() {
    local grip
    grep -rlaE -e 'private-key' -e 'PRIVATE KEY' -- "$1"
    for grip in $grips; do
        find "$1" -name "*$grip*"
    done
}
# The check must find the key where it is.
[ -n "$(key_traces "$keys")" ] || fail "the check finds nothing of the key even in the key folder"
traces=$(key_traces "$served")
[ -z "$traces" ] || fail "the secret key is in the repository: $traces"
rm -rf "$work/unpacked"
dpkg-deb -R "$lower" "$work/unpacked" || fail "cannot unpack $lower"
traces=$(dpkg-deb -c "$lower"; key_traces "$work/unpacked")
traces=$(grep -iE 'gnupg|\.gpg|keyring|private-key|PRIVATE KEY|'"${grips//$'\n'/|}" <<<"$traces")
[ -z "$traces" ] || fail "the package holds key material: $traces"
GNUPGHOME=$work/look-gnupg gpg --batch --list-packets "$served/quorbel/quorbel-archive-keyring.gpg" >"$work/keyring-packets" 2>&1
grep -q '^:public key packet:' "$work/keyring-packets" || fail "the keyring holds no public key"
! grep -q '^:secret' "$work/keyring-packets" || fail "the keyring holds a secret key"
echo "  ok: the key folder is 700 and its files 600; nothing of the key is in the repository or the package"

# refused CASE COMMAND...: COMMAND, a run of make-repository.sh, fails with
# one line and writes nothing.
# A running gpg-agent's sockets are not kept data: a run ends the agent.
state_of() {
    find "$@" ! -type s \( \( -type d -printf '%M %p\n' \) -o -printf '%M %s %T@ %p\n' \) 2>/dev/null | LC_ALL=C sort
    cat "$served/quorbel/dists/$codename/InRelease"
}
refused() {
    local case=$1 before after
    shift
    before=$(state_of "$served" "$keys" "$work/elsewhere")
    if "$@" >"$log" 2>&1; then
        fail "$case: make-repository.sh did not refuse"
    fi
    [ "$(wc -l <"$log")" = 1 ] || fail "$case: make-repository.sh did not refuse in one line"
    after=$(state_of "$served" "$keys" "$work/elsewhere")
    [ "$after" = "$before" ] || fail "$case: refused, but something was written: $(diff <(echo "$before") <(echo "$after"))"
    echo "  ok: $case: $(sed -e "s|$work/||g" -e 's|^[^ ]*make-repository.sh: ||' "$log")"
}
step "a key folder in or beside the repository, the same folder, or the repository in the key folder is refused"
rm -rf "$work/elsewhere" "$work/served-link"
mkdir -p "$work/elsewhere"
ln -s "$served" "$work/served-link"
refused "the key folder beside the repository, in the folder that holds it" \
    "$make_repository" --url "$url/quorbel" "$served/quorbel-schluessel" "$served/quorbel" "$lower"
refused "a key folder further below the folder that holds the repository" \
    "$make_repository" --url "$url/quorbel" "$served/private/school-keys" "$served/quorbel" "$lower"
refused "the key folder in the repository" \
    "$make_repository" --url "$url/nested" "$served/nested/keys" "$served/nested" "$lower"
refused "the key folder in the repository, reached through a link" \
    "$make_repository" --url "$url/nested" "$work/served-link/nested/keys" "$served/nested" "$lower"
refused "a key folder made in a repository that is there" \
    "$make_repository" "$served/quorbel/schluessel" "$served/quorbel" "$lower"
refused "the same folder" "$make_repository" --url "$url/nested" "$served/nested" "$served/nested" "$lower"
refused "the repository in the key folder" "$make_repository" --url "$url/nested" "$keys" "$keys/repository" "$lower"
refused "a first run without --url" "$make_repository" "$work/elsewhere/keys" "$served/no-url" "$lower"

# fetched PATH...: the status the school's web server answers for each
# path, sent as it is, "../" and all; only what a URL cannot hold, such as
# a blank or an umlaut in the checkout's path, is escaped.
fetched() {
    python3 - "${school_url##*:}" "$@" <<'PYTHON'
import http.client, os, sys, urllib.parse
limit = 10 * max(1, int(os.environ.get("QUORBEL_TEST_TIME_SCALE", "1")))
for path in sys.argv[2:]:
    connection = http.client.HTTPConnection("127.0.0.1", int(sys.argv[1]), timeout=limit)
    connection.request("GET", urllib.parse.quote(path, safe="/%"))
    print(connection.getresponse().status, path)
PYTHON
}
step "none of the key's files can be fetched from the web server"
# By name, at the top, in a folder beside the repository as a key folder
# was once put, and by the way up from the repository to where it lies.
up=$(realpath --relative-to="$served/quorbel" "$keys")
paths=()
for name in $(cd "$keys" && find . -type f -printf '%P\n'); do
    paths+=("/$name" "/../$name" "/quorbel-schluessel/$name" "/../quorbel-schluessel/$name" "/$up/$name"
        "/${up//../%2e%2e}/$name")
done
for name in pubring.kbx trustdb.gpg; do
    grep -qxF "/$name" <(printf '%s\n' "${paths[@]}") || fail "the key folder has no $name to look for"
done
answers=$(fetched "/dists/$codename/InRelease" "${paths[@]}") || fail "cannot ask the web server"
[ "$(head -n 1 <<<"$answers")" = "200 /dists/$codename/InRelease" ] || fail "the web server does not serve the repository: $answers"
served_keys=$(tail -n +2 <<<"$answers" | grep -v '^404 ')
[ -z "$served_keys" ] || fail "the web server answers for the key's files: $served_keys"
echo "  ok: 404 for each of ${#paths[@]} paths to the key's $(cd "$keys" && find . -type f | wc -l) files, among them:"
grep -E '^404 /(pubring\.kbx|trustdb\.gpg|private-keys-v1\.d/.*)$' <<<"$answers" | sed 's/^/    /'

step "with --passphrase-file the repository is signed unattended, and the key folder alone signs nothing"
passphrase="Einmaleins $RANDOM$RANDOM ist geheim"
(umask 077 && printf '%s\n' "$passphrase" >"$work/passphrase")
# A gpg that writes down every command line it is given.
mkdir -p "$work/recording-gpg"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\nexec %s "$@"\n' "$work/gpg-arguments" "$(command -v gpg)" \
    >"$work/recording-gpg/gpg"
chmod +x "$work/recording-gpg/gpg"
: >"$work/gpg-arguments"
serve "$served/locked"
PATH=$work/recording-gpg:$PATH setsid --wait "$make_repository" --passphrase-file "$work/passphrase" --url "$url" \
    "$work/locked-keys" "$served/locked" "$lower" </dev/null >"$log" 2>&1 \
    || fail "make-repository.sh --passphrase-file failed"
[ -s "$work/gpg-arguments" ] || fail "make-repository.sh did not run the gpg that writes down its arguments"
gpgv --keyring "$served/locked/quorbel-archive-keyring.gpg" "$served/locked/dists/$codename/InRelease" \
    >"$work/gpgv.log" 2>&1 || { log=$work/gpgv.log; fail "the repository is not signed with its key"; }
grep -qa 'protected-private-key' -r "$work/locked-keys/private-keys-v1.d" \
    || fail "the key in the key folder is not protected by a passphrase"
rm -rf "$work/locked-copy"
cp -a "$work/locked-keys" "$work/locked-copy"
if echo | GNUPGHOME=$work/locked-copy gpg --batch --no-tty --pinentry-mode loopback --passphrase '' --clearsign \
    >/dev/null 2>&1; then
    fail "a copy of the key folder signs without the passphrase"
fi
keys_before=$keys
keys=$work/locked-keys
refused "the key folder without its passphrase" "$make_repository" "$work/locked-keys" "$served/locked" "$lower"
keys=$keys_before
refused "a passphrase file for a key that has none" \
    "$make_repository" --passphrase-file "$work/passphrase" "$keys" "$served/quorbel" "$lower"
leaks=$(grep -rlF -- "$passphrase" "$work/gpg-arguments" "$log" "$work/server-locked.log" "$served" "$work/locked-keys")
[ -z "$leaks" ] || fail "the passphrase is written in: $leaks"
echo "  ok: signed unattended; without the passphrase a copy of the key folder cannot sign, and the passphrase is in no command line, output or file written"

step "a repository signed with another key is refused"
serve "$served/other-key"
"$make_repository" --name "Jemand anderes" --url "$url" "$work/other-keys" "$served/other-key" "$lower" \
    >"$log" 2>&1 || fail "make-repository.sh failed for the other key"
school_sources "$root" "$served/quorbel" "$url"
if in_laptop apt-get update -q >"$log" 2>&1; then
    fail "apt-get update accepted a repository signed with a key the keyring does not hold"
fi
grep -q "$url $codename InRelease' is not signed" "$log" \
    || fail "apt-get update failed, but not because the signature was refused"
refusal=$(grep -m1 'is not signed' "$log")
in_laptop apt-cache policy quorbel >"$log" 2>&1
! grep -q 'Candidate: [0-9]' "$log" || fail "apt offers quorbel from the refused repository"
echo "  ok: $refusal"

school_sources "$root" "$served/quorbel" "$school_url"
step "apt-get update and apt-get install -y quorbel"
in_laptop apt-get update -q >"$log" 2>&1 || fail "apt-get update with the school's repository failed"
! grep -qE '^(W|E):' "$log" || fail "apt-get update warned"
in_laptop apt-get install -y -q quorbel >"$log" 2>&1 || fail "apt-get install -y quorbel failed"
installed() {
    in_laptop dpkg-query -W -f '${Version}' quorbel 2>/dev/null
}
[ "$(installed)" = "$lower_version" ] || fail "installed is $(installed), not $lower_version"
in_laptop dpkg-query -L quorbel >"$work/files-of-quorbel" || fail "dpkg knows no files of quorbel"

# start_in_chroot: starts quorbel from / as a user types it and checks the
# start picture on screen.
start_in_chroot() {
    local wid
    local command
    mkdir -p -m 700 "$root/tmp/runtime"
    # chroot starts it in /.
    laptop_command quorbel
    "${command[@]}" >"$log" 2>&1 &
    pid=$!
    wid=$(window_named '^ Quorbel$' 20 --all --pid "$pid")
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

step "a run made to fail half-way leaves the repository as it was, and the laptop updates from it"
for tool in xz gpg; do
    mkdir -p "$work/failing-$tool"
done
printf '#!/bin/sh\necho "xz: made to fail" >&2\nexit 1\n' >"$work/failing-xz/xz"
printf '#!/bin/sh\ncase " $* " in *" --detach-sign "*) echo "gpg: made to fail" >&2; exit 2 ;; esac\nexec gpg "$@"\n' \
    | sed "s|exec gpg|exec $(command -v gpg)|" >"$work/failing-gpg/gpg"
chmod +x "$work/failing-xz/xz" "$work/failing-gpg/gpg"
for tool in xz gpg; do
    before=$(state_of "$served/quorbel")
    if PATH=$work/failing-$tool:$PATH "$make_repository" "$keys" "$served/quorbel" "$higher" >"$log" 2>&1; then
        fail "make-repository.sh ended well with $tool failing"
    fi
    said=$(grep -m1 "this failed with status [0-9]*: .*$tool" "$log") || fail "make-repository.sh did not say that $tool failed"
    [ "$(state_of "$served/quorbel")" = "$before" ] || fail "a run where $tool failed changed the repository"
    in_laptop apt-get update -q >"$log" 2>&1 || fail "apt-get update failed after a run where $tool failed"
    ! grep -qE '^(W|E):' "$log" || fail "apt-get update warned after a run where $tool failed"
    in_laptop apt-cache policy quorbel >"$log" 2>&1
    grep -qF "Candidate: $lower_version" "$log" || fail "after a run where $tool failed, apt offers $(grep Candidate "$log")"
    echo "  ok: with $tool failing: ${said#*make-repository.sh: }"
done

step "a package of a version that is there, with other contents, is refused"
rm -rf "$work/changed"
dpkg-deb -R "$lower" "$work/changed" && echo changed >"$work/changed/usr/share/doc/quorbel/changed" \
    && dpkg-deb --root-owner-group -b "$work/changed" "$work/changed.deb" >/dev/null \
    || fail "cannot make a changed copy of $(basename "$lower")"
refused "the same version with other contents" "$make_repository" "$keys" "$served/quorbel" "$work/changed.deb"

# What a leaked key could bring: a package of a new name, and one that
# claims to be a higher version of a package the laptop has from Debian.
step "packages other than quorbel in the school's repository are not installable"
foreign=$served/quorbel/pool/$codename/main/f/fremd
mkdir -p "$foreign"
for package in quorbel-fremd:1 base-files:999; do
    name=${package%:*} version=${package#*:}
    mkdir -p "$work/foreign/$name/DEBIAN"
    printf 'Package: %s\nVersion: %s\nArchitecture: all\nMaintainer: Jemand <jemand@example.org>\nDescription: not from Debian\n' \
        "$name" "$version" >"$work/foreign/$name/DEBIAN/control"
    dpkg-deb --root-owner-group -b "$work/foreign/$name" "$foreign/${name}_${version}_all.deb" >/dev/null \
        || fail "cannot make the package $name"
done

step "the school adds $higher_version, without --url and naming a key again; apt-get upgrade"
"$make_repository" --name "Ein anderer Name" "$keys" "$served/quorbel" "$lower" "$higher" >"$log" 2>&1 \
    || fail "make-repository.sh failed to add $higher_version"
grep -q "already holds the key" "$log" || fail "make-repository.sh did not say that the key folder holds a key"
grep -qxF "URIs: $school_url" "$served/quorbel/quorbel.sources" || fail "the repository forgot its address"
grep -q "^Package: quorbel-fremd$" "$served/quorbel/dists/$codename/main/binary-$architecture/Packages" \
    || fail "the index does not list the foreign package, so the pin is not tried"
in_laptop apt-get update -q >"$log" 2>&1 || fail "apt-get update after the new version failed"
in_laptop apt-cache policy quorbel quorbel-fremd base-files >"$work/policy" 2>&1
awk -v higher="$higher_package_version" '
    /^[^ ]/ { package = $1 } / Installed: / { installed = $2 }
    / Candidate: / { candidate[package] = $2; installed_of[package] = installed }
    END { exit !(candidate["quorbel:"] == higher && candidate["quorbel-fremd:"] == "(none)" \
                 && candidate["base-files:"] == installed_of["base-files:"]) }' "$work/policy" \
    || { log=$work/policy; fail "apt-cache policy does not show quorbel alone taken from the school"; }
if in_laptop apt-get install -y -q quorbel-fremd >"$log" 2>&1; then
    fail "apt-get installed quorbel-fremd from the school's repository"
fi
echo "  ok: apt offers quorbel $higher_package_version from the school, neither quorbel-fremd nor base-files 999:"
grep -vE 'Installed:|Version table:' "$work/policy" | sed 's/^/    /'
in_laptop apt-get upgrade -y -q >"$log" 2>&1 || fail "apt-get upgrade -y failed"
[ "$(installed)" = "$higher_package_version" ] \
    || fail "after the upgrade $(installed) is installed, not $higher_package_version"
start_in_chroot
in_laptop dpkg-query -L quorbel >>"$work/files-of-quorbel"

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
in_laptop apt-get purge -y -q quorbel >"$log" 2>&1 || fail "apt-get purge -y quorbel failed"
[ -z "$(installed)" ] || fail "quorbel is still known to dpkg after the purge: $(installed)"
no_file_left "apt-get purge"

step "a second install after the purge, and its purge"
in_laptop apt-get install -y -q quorbel >"$log" 2>&1 || fail "the second apt-get install -y quorbel failed"
[ "$(installed)" = "$higher_package_version" ] \
    || fail "the second install is $(installed), not $higher_package_version"
start_in_chroot
in_laptop apt-get purge -y -q quorbel >"$log" 2>&1 || fail "the second apt-get purge failed"
no_file_left "the second purge"

# With the libraries apt brought along removed too, every file of the laptop
# is as before the first install. Not compared: the books apt, dpkg and
# debconf keep (lists, caches, the status, the answers and debconf's scratch
# folder tmp.ci, logs) and ldconfig's cache, which the libraries' triggers
# write; the admin's three files for the repository stay until the admin
# deletes them.
step "apt-get autoremove --purge, and every file compared with before the install"
in_laptop apt-get autoremove --purge -y -q >"$log" 2>&1 || fail "apt-get autoremove --purge failed"
books='^\./var/(lib/apt|cache/apt|lib/dpkg|cache/debconf|log|cache/ldconfig)(/|$)'
snapshot | grep -vE "$books" \
    | grep -vxF -e ./etc/apt/sources.list.d/quorbel.sources -e ./etc/apt/keyrings/quorbel-archive-keyring.gpg \
        -e ./etc/apt/preferences.d/quorbel.pref \
    >"$work/files-after"
grep -vE "$books" "$work/files-before" >"$work/files-before-kept"
diff "$work/files-before-kept" "$work/files-after" >"$work/files-diff"
[ ! -s "$work/files-diff" ] || { log=$work/files-diff; fail "the installs and purges changed the files of the laptop"; }
echo "  ok: every file is as before the install"

cleanup
trap - EXIT
remove_tree "$root"
step "ok: installed, upgraded, purged and installed again from the school's repository"
