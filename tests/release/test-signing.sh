#!/bin/sh
# test-signing.sh <x64 tree> <x86 tree> <unsigned dist dir>
#
# The unsigned release must come from the same commit (or SOURCE_DATE_EPOCH),
# which dates the DLLs' headers.
#
# Signs releases as a publisher would, with an authority, certificates and
# a software token made here for the purpose (thrown away at the end), and
# checks what signing can change; the install suite (test-dist.sh) has
# checked the rest on the unsigned release. Named wrongly, a key, its
# certificate or the time-stamp policy stops make-dist.sh before it writes
# anything. A release signed with a key in a file and no time stamp: every
# signature (the DLLs in the zip and in each package, and the packages)
# verifies against that authority and no other, dated no earlier than the
# certificate; a changed byte fails; without their signatures the DLLs are
# the unsigned release's and the rest of the zip is its; SHA256SUMS lists
# every file and its signature verifies, and fails for a changed line. The
# PEM form signs. A release signed through the token with time stamps from
# a local service: every signature and time stamp verifies, and so does
# SHA256SUMS's; without signatures it is the first release; and it
# installs and serves once.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/release/release_tests.sh"
. "$root/release/checksums.sh"
need_arguments 3 "<x64 tree> <x86 tree> <unsigned dist dir>" $#
use_trees "$1" "$2"
release_in "$3"
unsigned_zip=$zip
work=$(mktemp -d)
token_folder=$x64/signing-token
service=
trap '[ -z "$service" ] || kill "$service" 2>/dev/null; end_prefix "$work/install"; rm -rf "$work" "$token_folder"' EXIT
# Only the keys made here sign.
unset BRINDLEMOSS_SIGN_PKCS12 BRINDLEMOSS_SIGN_PASSWORD_FILE BRINDLEMOSS_SIGN_CERT BRINDLEMOSS_SIGN_KEY \
    BRINDLEMOSS_SIGN_PKCS11_MODULE BRINDLEMOSS_SIGN_PKCS11_KEY BRINDLEMOSS_SIGN_PIN_FILE \
    BRINDLEMOSS_TIMESTAMP_URL BRINDLEMOSS_SIGN_WITHOUT_TIMESTAMP
keys=$work/keys
mkdir -p "$keys"
. "$root/tests/release/signing-test-keys.sh"
. "$root/tests/release/signing-test-checks.sh"
keys_made "$token_folder" || { say "FAIL making the test keys and the token"; exit 1; }

make_dist() { # make_dist <dist dir> <variable=value...>
    _dist=$1
    shift
    env "$@" sh "$root/release/make-dist.sh" "$x64" "$x86" "$_dist" >"$work/make-dist.log" 2>&1 && return 0
    sed 's/^/     /' "$work/make-dist.log"
    return 1
}
# Named wrongly: a message, and the dist folder not made.
refused() { # refused <message part> <variable=value...>
    _message=$1
    shift
    env "$@" sh "$root/release/make-dist.sh" "$x64" "$x86" "$work/refused" >"$work/make-dist.log" 2>&1 && return 1
    grep -qF "$_message" "$work/make-dist.log" && [ ! -e "$work/refused" ] && return 0
    sed 's/^/     /' "$work/make-dist.log"
    return 1
}
p12="BRINDLEMOSS_SIGN_PKCS12=$keys/publisher.p12 BRINDLEMOSS_SIGN_PASSWORD_FILE=$keys/password.txt"
token="BRINDLEMOSS_SIGN_CERT=$keys/token-chain.pem BRINDLEMOSS_SIGN_PKCS11_MODULE=$token_module BRINDLEMOSS_SIGN_PKCS11_KEY=$token_key"
pin="BRINDLEMOSS_SIGN_PIN_FILE=$keys/pin.txt"
unstamped=BRINDLEMOSS_SIGN_WITHOUT_TIMESTAMP=1
# <what> | <part of the message> | <environment>; no field holds a space
# but <what>, and the message's spaces are written as ~.
while IFS='|' read -r what message environment; do
    # The environment's assignments are split at spaces on purpose.
    # shellcheck disable=SC2086
    check "refused before anything is made: $what" refused "$(printf '%s' "$message" | tr '~' ' ')" $environment
done <<EOF
a PKCS#12 file without its password file|needs~BRINDLEMOSS_SIGN_PASSWORD_FILE|BRINDLEMOSS_SIGN_PKCS12=$keys/publisher.p12 $unstamped
a certificate without a key|no~key~is~named|BRINDLEMOSS_SIGN_CERT=$keys/publisher.pem $unstamped
an unreadable certificate|cannot~read~$work/missing.pem|$token $pin $unstamped BRINDLEMOSS_SIGN_CERT=$work/missing.pem
a PKCS#12 file and a token at once|two~forms~of~the~key|$p12 $token $pin $unstamped
a missing PKCS#11 module|module~$work/missing.so~is~missing|$token $pin $unstamped BRINDLEMOSS_SIGN_PKCS11_MODULE=$work/missing.so
a token that refuses the PIN|PIN~incorrect|$token BRINDLEMOSS_SIGN_PIN_FILE=$keys/wrong-pin.txt $unstamped
a token without a PIN file|needs~BRINDLEMOSS_SIGN_PIN_FILE|$token $unstamped
a PIN in the key's URI|names~the~PIN|$token $pin $unstamped BRINDLEMOSS_SIGN_PKCS11_KEY=$token_key;pin-value=1234
a signed release without a time stamp, not allowed|no~time-stamping~service|$p12
EOF

# With a key in a file, no time stamp.
file_signed=$work/file-signed
# shellcheck disable=SC2086
check "make-dist.sh signs a release with a PKCS#12 file, no time stamp allowed" make_dist "$file_signed" $p12 $unstamped
signed_files_of "$file_signed" "$work/file-files"
file_files=$work/file-files
file_zip=$zip
check "the 5 DLLs (the zip's 2, the packages' 3) and the 2 packages verify against the authority, SHA-256, by name" \
    all_verified
check "no signature verifies against an authority that issued none" none_verified_by_stranger
# The test's certificate starts after the commit, whose time would
# otherwise be recorded.
signing_time_not_before_certificate() {
    verified root "$file_files/zip-x64.dll" || return 1
    _signed=$(sed -n 's/^[[:space:]]*Signing time: //p' "$work/verify.log" | head -n 1)
    _start=$(openssl x509 -in "$keys/publisher.pem" -noout -startdate | sed 's/^notBefore=//')
    [ "$(date -u -d "$_signed" +%s)" -ge "$(date -u -d "$_start" +%s)" ] && return 0
    say "     signed at $_signed, before the certificate's start, $_start"
    return 1
}
check "the signing time recorded is not before the certificate's start of validity" signing_time_not_before_certificate
tampered() {
    cp "$file_files/zip-x64.dll" "$work/tampered.dll"
    printf '\220' | dd of="$work/tampered.dll" bs=1 seek=4096 conv=notrunc 2>/dev/null
    ! osslsigncode verify -CAfile "$keys/root.pem" -in "$work/tampered.dll" >"$work/verify.log" 2>&1 &&
        grep -q 'MISMATCH' "$work/verify.log"
}
check "a DLL with one byte changed after signing fails verification" tampered
check "removing the DLLs' signatures gives back the unsigned release's DLLs" \
    dlls_unsigned_equal "$file_files" "$unsigned_zip"
check "everything else in the signed zip is the unsigned zip's" rest_of_zip_equal "$unsigned_zip" "$zip"
check "SHA256SUMS lists every file of the signed release and of its zip, and each matches" \
    checksums_match "$file_signed" "$work/checksums"
check "SHA256SUMS.p7s verifies SHA256SUMS against the authority" checksums_verified "$file_signed" root
check "SHA256SUMS.p7s does not verify against an authority that issued none" \
    sh -c '! openssl cms -verify -binary -inform DER -in "$1/SHA256SUMS.p7s" -content "$1/SHA256SUMS" \
        -CAfile "$2" -purpose any -out /dev/null 2>/dev/null' - "$file_signed" "$keys/stranger.pem"
check "SHA256SUMS.p7s fails for a changed line" changed_checksums_refused "$file_signed"

# The PEM form, through what make-dist.sh calls, on one DLL and a list.
pem_signs() {
    unzip -p "$unsigned_zip" x64/Brindlemoss.dll >"$work/pem.dll"
    mkdir -p "$work/pem"
    printf 'list\n' >"$work/pem/SHA256SUMS"
    (
        BRINDLEMOSS_SIGN_CERT=$keys/publisher.pem BRINDLEMOSS_SIGN_KEY=$keys/publisher.key BRINDLEMOSS_SIGN_WITHOUT_TIMESTAMP=1
        SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
        export BRINDLEMOSS_SIGN_CERT BRINDLEMOSS_SIGN_KEY BRINDLEMOSS_SIGN_WITHOUT_TIMESTAMP SOURCE_DATE_EPOCH
        . "$root/release/signing.sh"
        signing_requested "$work/pem-signing" "$work/pem.dll" && sign_file "$work/pem.dll" &&
            sign_checksums "$work/pem/SHA256SUMS"
    ) >"$work/pem.log" 2>&1 || { sed 's/^/     /' "$work/pem.log"; return 1; }
    verified root "$work/pem.dll" && checksums_verified "$work/pem" root
}
check "a PEM certificate and key sign a DLL and a checksum list" pem_signs

# Through the token, with time stamps.
# The service prints its port once it listens: the read waits for that
# line, or for the end of its output should it fail first.
mkfifo "$work/listening"
python3 "$root/tests/release/time_stamp_service.py" "$keys/tsa.cnf" "$work/port" >"$work/listening" 2>"$work/service.log" &
service=$!
read -r _ <"$work/listening" || say "     the time-stamp service ended before it listened"
token_signed=$work/token-signed
# shellcheck disable=SC2086
check "make-dist.sh signs a release through the token, with time stamps" \
    make_dist "$token_signed" $token $pin BRINDLEMOSS_TIMESTAMP_URL="http://127.0.0.1:$(cat "$work/port")/"
signed_files_of "$token_signed" "$work/token-files"
token_files=$work/token-files
check "the token's 7 signatures and their time stamps verify against the authorities" all_verified stamped
check "SHA256SUMS.p7s of the token's release verifies" checksums_verified "$token_signed" root
check "without their signatures, the token's DLLs are the file-signed release's" \
    dlls_unsigned_equal "$token_files" "$file_files"
check "everything else in the token's zip is the file-signed zip's" rest_of_zip_equal "$file_zip" "$zip"
check "the token's packages hold the file-signed packages' tables, but for the signed DLLs' sizes and hashes" \
    packages_equal "$token_files" "$file_files"

# Installed once: the package takes both signed DLLs, and each script host
# loads its own.
installs_once() {
    BRINDLEMOSS_WINEPREFIX=$work/install
    export BRINDLEMOSS_WINEPREFIX
    booted_prefix "$BRINDLEMOSS_WINEPREFIX" x64
    run_as x64 msiexec /i "$(windows_path "$token_files/x64.msi")" /qn || { say "     msiexec /i failed"; return 1; }
    roundtrip_in_host x64 'C:\Program Files\Brindlemoss' "$work/install-x64.trace" &&
        roundtrip_in_host x86 'C:\Program Files (x86)\Brindlemoss' "$work/install-x86.trace" &&
        run_as x64 msiexec /x "$(windows_path "$token_files/x64.msi")" /qn && registration_empty
}
check "the token-signed package installs, both script hosts serve from it, and it uninstalls" installs_once
finish "signing"
