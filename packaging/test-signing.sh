#!/bin/sh
# test-signing.sh <x64 tree> <x86 tree> <unsigned dist dir>
#
# The unsigned release must come from the same commit (or SOURCE_DATE_EPOCH),
# which dates the DLLs' headers.
#
# Signs a release as a publisher would, with a certificate authority and a
# code-signing certificate made here for the purpose (thrown away at the
# end), and checks it: a certificate named wrongly stops make-dist.sh before
# it writes anything; every signature (the DLLs in the zip and in each
# package, and the packages) verifies against that authority and no other,
# with SHA-256 and the product's name; a changed byte fails; removing the
# DLLs' signatures gives back the unsigned release's files, and everything
# else in the zip is the unsigned release's; the PEM form of the
# certificate with a time-stamping service counter-signs; and the signed
# release installs as the unsigned one does (test-dist.sh).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/driver.sh"
need_arguments 3 "<x64 tree> <x86 tree> <unsigned dist dir>" $#
use_trees "$1" "$2"
release_in "$3"
unsigned_zip=$zip
work=$(mktemp -d)
service=
trap '[ -z "$service" ] || kill "$service" 2>/dev/null; rm -rf "$work"' EXIT
# Only the certificates made here sign.
unset BRINDLEMOSS_SIGN_PKCS12 BRINDLEMOSS_SIGN_PASSWORD_FILE BRINDLEMOSS_SIGN_CERT BRINDLEMOSS_SIGN_KEY \
    BRINDLEMOSS_TIMESTAMP_URL
keys=$work/keys
mkdir -p "$keys"

# The authority, the publisher's certificate it issues (as PEM and as
# PKCS#12 behind a password whose file ends in a line break, as an editor
# leaves it), a time-stamping authority, and a second authority that
# issued none of them.
cat >"$keys/extensions.cnf" <<'EOF'
[req]
distinguished_name = name
prompt = no
[name]
CN = unused
[authority]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[publisher]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = codeSigning
authorityKeyIdentifier = keyid
subjectKeyIdentifier = hash
[time_stamping]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = critical,timeStamping
authorityKeyIdentifier = keyid
subjectKeyIdentifier = hash
EOF
authority() { # authority <name> <common name>
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$keys/$1.key" -out "$keys/$1.pem" -days 2 \
        -subj "/CN=$2" -config "$keys/extensions.cnf" -extensions authority 2>/dev/null
}
issued() { # issued <name> <common name> <extensions>
    openssl req -newkey rsa:2048 -nodes -keyout "$keys/$1.key" -out "$keys/$1.csr" -subj "/CN=$2" 2>/dev/null &&
        openssl x509 -req -in "$keys/$1.csr" -CA "$keys/root.pem" -CAkey "$keys/root.key" -CAcreateserial \
            -out "$keys/$1.pem" -days 2 -extfile "$keys/extensions.cnf" -extensions "$3" 2>/dev/null
}
authority root "Brindlemoss Test Root" && authority stranger "Some Other Root" &&
    issued publisher "Brindlemoss Test Publisher" publisher && issued tsa "Brindlemoss Test Time Stamps" time_stamping &&
    printf 'test password\n' >"$keys/password.txt" &&
    openssl pkcs12 -export -inkey "$keys/publisher.key" -in "$keys/publisher.pem" -certfile "$keys/root.pem" \
        -out "$keys/publisher.p12" -passout pass:"test password" ||
    { say "FAIL making the test certificates"; exit 1; }

signed_dist=$work/signed
make_dist() { # make_dist <dist dir> <variable=value...>
    _dist=$1
    shift
    env "$@" sh "$root/packaging/make-dist.sh" "$x64" "$x86" "$_dist" >"$work/make-dist.log" 2>&1
}

# A certificate named wrongly: a message, and the dist folder not made.
refused() { # refused <message part> <variable=value...>
    _message=$1
    shift
    make_dist "$work/refused" "$@" && return 1
    grep -qF "$_message" "$work/make-dist.log" && [ ! -e "$work/refused" ] && return 0
    sed 's/^/     /' "$work/make-dist.log"
    return 1
}
check "a PKCS#12 file without its password file is refused before anything is made" \
    refused "needs BRINDLEMOSS_SIGN_PASSWORD_FILE" BRINDLEMOSS_SIGN_PKCS12="$keys/publisher.p12"
check "a certificate without its key is refused" \
    refused "BRINDLEMOSS_SIGN_CERT and BRINDLEMOSS_SIGN_KEY go together" BRINDLEMOSS_SIGN_CERT="$keys/publisher.pem"
check "a certificate file that cannot be read is refused" \
    refused "cannot read $work/missing.p12" BRINDLEMOSS_SIGN_PKCS12="$work/missing.p12" \
    BRINDLEMOSS_SIGN_PASSWORD_FILE="$keys/password.txt"

signed_release() {
    make_dist "$signed_dist" BRINDLEMOSS_SIGN_PKCS12="$keys/publisher.p12" \
        BRINDLEMOSS_SIGN_PASSWORD_FILE="$keys/password.txt" && return 0
    sed 's/^/     /' "$work/make-dist.log"
    return 1
}
check "make-dist.sh signs a release with a PKCS#12 certificate" signed_release
release_in "$signed_dist"

# x64 or x86, as the PE header's machine field says.
pe_architecture() { # pe_architecture <file>
    python3 -c 'import struct, sys
header = open(sys.argv[1], "rb").read(4096)
machine = struct.unpack_from("<H", header, struct.unpack_from("<I", header, 0x3C)[0] + 4)[0]
print({0x8664: "x64", 0x14C: "x86"}.get(machine, "unknown"))' "$1"
}
# Every signed file: the zip's DLLs, each package's DLLs and the packages,
# copied to names without spaces: <where>-<architecture>.dll.
files=$work/files
mkdir -p "$files/zip" "$files/x64-msi" "$files/x86-msi"
unzip -q "$zip" x64/Brindlemoss.dll x86/Brindlemoss.dll -d "$files/zip"
mv "$files/zip/x64/Brindlemoss.dll" "$files/zip-x64.dll"
mv "$files/zip/x86/Brindlemoss.dll" "$files/zip-x86.dll"
for package in x64 x86; do
    package_file=$msi
    [ $package = x64 ] || package_file=$msi_x86
    (cd "$files/$package-msi" && msiextract "$package_file" >/dev/null)
    find "$files/$package-msi" -name Brindlemoss.dll | while read -r dll; do
        mv "$dll" "$files/msi-$package-$(pe_architecture "$dll").dll"
    done
done
signed_dlls=$(ls "$files"/*.dll)
signed_files="$signed_dlls $msi $msi_x86"

verified() { # verified <authority> <file>: verifies, by the test publisher, with SHA-256 and the name
    osslsigncode verify -CAfile "$keys/$1.pem" -in "$2" >"$work/verify.log" 2>&1 &&
        grep -q 'Signature verification: ok' "$work/verify.log" &&
        grep -q 'Message digest algorithm *: SHA256' "$work/verify.log" &&
        grep -q 'Text description: Brindlemoss$' "$work/verify.log" &&
        grep -q 'Subject: /CN=Brindlemoss Test Publisher' "$work/verify.log"
}
all_verified() {
    _count=0
    for _file in $signed_files; do
        verified root "$_file" || { say "     $_file does not verify:"; sed 's/^/     /' "$work/verify.log"; return 1; }
        _count=$((_count + 1))
    done
    say "     verified $_count signatures"
    [ $_count -eq 7 ]
}
check "the 5 DLLs (the zip's 2, the packages' 3) and the 2 packages verify against the authority, SHA-256, by name" all_verified
check "no signature verifies against an authority that issued none" sh -c '
    for file in $2; do
        osslsigncode verify -CAfile "$1" -in "$file" >/dev/null 2>&1 && exit 1
    done
    exit 0' - "$keys/stranger.pem" "$signed_files"

# A byte of the code changed after signing.
tampered() {
    cp "$files/zip-x64.dll" "$work/tampered.dll"
    printf '\220' | dd of="$work/tampered.dll" bs=1 seek=4096 conv=notrunc 2>/dev/null
    ! osslsigncode verify -CAfile "$keys/root.pem" -in "$work/tampered.dll" >"$work/verify.log" 2>&1 &&
        grep -q 'MISMATCH' "$work/verify.log"
}
check "a DLL with one byte changed after signing fails verification" tampered

# Without their signatures the DLLs are the unsigned release's, and the rest
# of the zip is the unsigned zip's.
unsigned_again() {
    for _file in $signed_dlls; do
        _architecture=${_file%.dll}
        _architecture=${_architecture##*-}
        osslsigncode remove-signature -in "$_file" -out "$work/removed.dll" >/dev/null 2>&1 &&
            unzip -p "$unsigned_zip" "$_architecture/Brindlemoss.dll" | cmp -s - "$work/removed.dll" ||
            { say "     $_file differs from the unsigned $_architecture DLL once its signature is removed"; return 1; }
        rm -f "$work/removed.dll"
    done
}
check "removing the DLLs' signatures gives back the unsigned release's DLLs" unsigned_again
rest_of_zip_unsigned() {
    for _entry in $(unzip -Z1 "$unsigned_zip" | grep -v 'Brindlemoss\.dll$' | grep -v '/$'); do
        unzip -p "$unsigned_zip" "$_entry" >"$work/entry"
        unzip -p "$zip" "$_entry" | cmp -s - "$work/entry" || { say "     $_entry differs"; return 1; }
    done
    [ "$(unzip -Z1 "$unsigned_zip")" = "$(unzip -Z1 "$zip")" ]
}
check "everything else in the signed zip is the unsigned zip's" rest_of_zip_unsigned

# The PEM form with a time stamp, from a local service.
cat >"$keys/tsa.cnf" <<EOF
[tsa]
default_tsa = authority
[authority]
serial = $keys/tsa.serial
signer_cert = $keys/tsa.pem
signer_key = $keys/tsa.key
certs = $keys/root.pem
default_policy = 1.3.6.1.4.1.99999.1
digests = sha256
signer_digest = sha256
accuracy = secs:1
ess_cert_id_alg = sha256
EOF
printf '01\n' >"$keys/tsa.serial"
python3 "$root/packaging/time_stamp_service.py" "$keys/tsa.cnf" "$work/port" 2>"$work/service.log" &
service=$!
time_stamped() {
    for _ in 1 2 3 4 5 6 7 8 9 10; do [ -s "$work/port" ] && break; sleep 0.2; done
    unzip -p "$unsigned_zip" x64/Brindlemoss.dll >"$work/stamped.dll"
    (
        BRINDLEMOSS_SIGN_CERT=$keys/publisher.pem BRINDLEMOSS_SIGN_KEY=$keys/publisher.key \
            BRINDLEMOSS_TIMESTAMP_URL=http://127.0.0.1:$(cat "$work/port")/
        export BRINDLEMOSS_SIGN_CERT BRINDLEMOSS_SIGN_KEY BRINDLEMOSS_TIMESTAMP_URL
        . "$root/packaging/signing.sh"
        signing_requested && sign_file "$work/stamped.dll"
    ) || return 1
    osslsigncode verify -CAfile "$keys/root.pem" -TSA-CAfile "$keys/root.pem" -in "$work/stamped.dll" \
        >"$work/verify.log" 2>&1 &&
        grep -q 'Timestamp Server Signature verification: ok' "$work/verify.log" &&
        grep -q 'Signature verification: ok' "$work/verify.log" ||
        { sed 's/^/     /' "$work/verify.log" "$work/service.log"; return 1; }
}
check "a PEM certificate and key sign with an RFC 3161 time stamp that verifies" time_stamped

check "the signed release installs and serves as the unsigned one does" \
    sh "$root/packaging/test-dist.sh" "$signed_dist" "$x64" "$x86"
finish "signing"
