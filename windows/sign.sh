#!/bin/sh
# Signs a Windows program in place with the maintainer's own certificate, when
# one is given; without one the program stays unsigned. The key's passphrase,
# if it has one, is read from a file, so that it stands in no command line.
#   QUORBEL_SIGN_CERT       the certificate (PEM or DER), with its chain
#   QUORBEL_SIGN_KEY        its private key (PEM or DER)
#   QUORBEL_SIGN_PASS_FILE  a file holding the key's passphrase (optional)
#   QUORBEL_SIGN_TIMESTAMP  a time-stamping server's address (optional), so
#                           that the signature outlives the certificate
# Usage: sign.sh FILE
set -eu
file=$1
[ -n "${QUORBEL_SIGN_CERT:-}" ] || exit 0
: "${QUORBEL_SIGN_KEY:?QUORBEL_SIGN_CERT is set, QUORBEL_SIGN_KEY is not}"
set -- -certs "$QUORBEL_SIGN_CERT" -key "$QUORBEL_SIGN_KEY" -h sha256 -n Quorbel
[ -z "${QUORBEL_SIGN_PASS_FILE:-}" ] || set -- "$@" -readpass "$QUORBEL_SIGN_PASS_FILE"
[ -z "${QUORBEL_SIGN_TIMESTAMP:-}" ] || set -- "$@" -ts "$QUORBEL_SIGN_TIMESTAMP"
signed="$file.signed"
rm -f "$signed"
if ! osslsigncode sign "$@" -in "$file" -out "$signed" >"$file.sign.log" 2>&1; then
    cat "$file.sign.log" >&2
    rm -f "$signed" "$file.sign.log"
    echo "could not sign $file" >&2
    exit 1
fi
rm -f "$file.sign.log"
mv "$signed" "$file"
