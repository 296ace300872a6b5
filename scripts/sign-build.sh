#!/bin/bash
# Signs a Ledgrix build for the self-update (Ed25519, OpenSSL 3).
#
#   scripts/sign-build.sh keygen KEY.pem      makes a new signing key (keep it
#                                             off the installations) and prints
#                                             its public half
#   scripts/sign-build.sh pubkey KEY.pem      prints the public half: 64 hex
#                                             digits for "ZrvDB.ini" [Update]
#                                             PublicKey
#   scripts/sign-build.sh sign KEY.pem FILE   writes FILE.sig, the 64-byte
#                                             signature of FILE
#
# The build goes into UPD_EXE as EXE_NAME "Ledgrix" (EXE_FILE the file,
# EXE_VERSION its version); FILE.sig goes in as EXE_NAME "Ledgrix.sig".
set -euo pipefail

usage() {
  sed -n '4,11p' "$0" >&2
  exit 2
}

pubkey() {
  # The raw key is the last 32 bytes of the DER public key.
  openssl pkey -in "$1" -pubout -outform DER | tail -c 32 | od -An -tx1 -v | tr -d ' \n'
  echo
}

case "${1:-}" in
  keygen)
    [ $# -eq 2 ] || usage
    [ ! -e "$2" ] || { echo "$2 exists" >&2; exit 1; }
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$2")
    pubkey "$2"
    ;;
  pubkey)
    [ $# -eq 2 ] || usage
    pubkey "$2"
    ;;
  sign)
    [ $# -eq 3 ] || usage
    openssl pkeyutl -sign -rawin -inkey "$2" -in "$3" -out "$3.sig"
    ;;
  *)
    usage
    ;;
esac
