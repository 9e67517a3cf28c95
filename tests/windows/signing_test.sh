#!/usr/bin/env bash
# tools/sign-windows.sh signs the program and the installer with a
# certificate made here for the test (Authenticode, checked by osslsigncode
# against that certificate), and leaves both alone when given none.
#   signing_test.sh VELORIA-EXE VELORIA-MSI
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sign=$here/../../tools/sign-windows.sh
for tool in osslsigncode openssl; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp "$1" "$work/veloria.exe"
cp "$2" "$work/veloria.msi"
out=$(env -u VELORIA_SIGN_CERT -u VELORIA_SIGN_KEY -u VELORIA_SIGN_PKCS12 bash "$sign" "$work/veloria.exe" "$work/veloria.msi") ||
  fail "signing without a certificate failed"
grep -q "Not signed" <<<"$out" || fail "no word that nothing was signed: $out"
cmp -s "$1" "$work/veloria.exe" && cmp -s "$2" "$work/veloria.msi" || fail "files changed without a certificate"

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Veloria test signer" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null ||
  fail "openssl could not make a certificate"
VELORIA_SIGN_CERT=$work/cert.pem VELORIA_SIGN_KEY=$work/key.pem bash "$sign" "$work/veloria.exe" "$work/veloria.msi" ||
  fail "signing failed"
for file in veloria.exe veloria.msi; do
  osslsigncode verify -CAfile "$work/cert.pem" -in "$work/$file" >"$work/verify.txt" 2>&1 ||
    fail "$file: signature not verified: $(tail -5 "$work/verify.txt")"
  grep -q "Veloria test signer" "$work/verify.txt" || fail "$file: not signed by the test certificate"
done
# Signing again replaces the signature rather than failing or nesting.
VELORIA_SIGN_CERT=$work/cert.pem VELORIA_SIGN_KEY=$work/key.pem bash "$sign" "$work/veloria.exe" >/dev/null ||
  fail "signing a signed program failed"
osslsigncode verify -CAfile "$work/cert.pem" -in "$work/veloria.exe" 2>&1 | grep -q "Number of verified signatures: 1" ||
  fail "signing twice left other than one signature"
echo "PASS: program and installer signed and verified with a throwaway certificate; nothing signed without one"
