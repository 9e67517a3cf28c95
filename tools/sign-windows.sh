#!/usr/bin/env bash
# Signs Windows files (the program, the installer) in place with
# osslsigncode (Authenticode), when a certificate is given; without one it
# says so and leaves the files alone.
#   VELORIA_SIGN_CERT=cert.pem VELORIA_SIGN_KEY=key.pem sign-windows.sh FILE...
#   VELORIA_SIGN_PKCS12=cert.pfx [VELORIA_SIGN_PASSWORD=...] sign-windows.sh FILE...
# VELORIA_SIGN_TIMESTAMP, when set, is the URL of a timestamp server.
set -euo pipefail
args=()
if [ -n "${VELORIA_SIGN_PKCS12:-}" ]; then
  args=(-pkcs12 "$VELORIA_SIGN_PKCS12")
  [ -n "${VELORIA_SIGN_PASSWORD:-}" ] && args+=(-pass "$VELORIA_SIGN_PASSWORD")
elif [ -n "${VELORIA_SIGN_CERT:-}" ] && [ -n "${VELORIA_SIGN_KEY:-}" ]; then
  args=(-certs "$VELORIA_SIGN_CERT" -key "$VELORIA_SIGN_KEY")
  [ -n "${VELORIA_SIGN_PASSWORD:-}" ] && args+=(-pass "$VELORIA_SIGN_PASSWORD")
else
  echo "Not signed (no certificate: set VELORIA_SIGN_CERT and VELORIA_SIGN_KEY, or VELORIA_SIGN_PKCS12)"
  exit 0
fi
[ -n "${VELORIA_SIGN_TIMESTAMP:-}" ] && args+=(-ts "$VELORIA_SIGN_TIMESTAMP")
command -v osslsigncode >/dev/null || { echo "sign-windows.sh: osslsigncode is missing" >&2; exit 1; }
for file in "$@"; do
  # A file signed before has its signature replaced.
  osslsigncode sign "${args[@]}" -n Veloria -h sha256 -in "$file" -out "$file.signed" >/dev/null
  mv "$file.signed" "$file"
  echo "Signed:    $file"
done
