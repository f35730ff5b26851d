# Sourced by test-signing.sh, once $keys names an empty folder: makes what a
# publisher would hold, thrown away with the folder. An authority; the
# publisher's certificate it issues for a key in a file (as PEM and as
# PKCS#12 behind a password whose file ends in a line break, as an editor
# leaves it); a software token (SoftHSM2, its files in <token folder>,
# named by SOFTHSM2_CONF) whose key is made on it and certified by the same
# authority; a time-stamping authority; and a second authority that issued
# none of them. The token's PIN is the test's own and throwaway: the tools
# that set up a token take it on their command lines.

token_module=/usr/lib/softhsm/libsofthsm2.so
token_key="pkcs11:token=Brindlemoss%20Test;object=signing;type=private"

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
certified() { # certified <name> <extensions>: <name>.csr becomes <name>.pem, issued by the authority
    openssl x509 -req -in "$keys/$1.csr" -CA "$keys/root.pem" -CAkey "$keys/root.key" -CAcreateserial \
        -out "$keys/$1.pem" -days 2 -extfile "$keys/extensions.cnf" -extensions "$2" 2>/dev/null
}
issued() { # issued <name> <common name> <extensions>
    openssl req -newkey rsa:2048 -nodes -keyout "$keys/$1.key" -out "$keys/$1.csr" -subj "/CN=$2" 2>/dev/null &&
        certified "$1" "$3"
}
# The token and its key; the chain that BRINDLEMOSS_SIGN_CERT names for it.
token_made() { # token_made <token folder>
    rm -rf "$1"
    mkdir -p "$1"
    printf '%s\n' "directories.tokendir = $1" 'objectstore.backend = file' 'log.level = ERROR' >"$keys/softhsm2.conf"
    SOFTHSM2_CONF=$keys/softhsm2.conf
    export SOFTHSM2_CONF
    printf '1234\n' >"$keys/pin.txt"
    printf '4321\n' >"$keys/wrong-pin.txt"
    softhsm2-util --init-token --free --label "Brindlemoss Test" --pin 1234 --so-pin 5678 >/dev/null &&
        pkcs11-tool --module "$token_module" --token-label "Brindlemoss Test" --login --pin 1234 \
            --keypairgen --key-type rsa:2048 --id 01 --label signing >/dev/null 2>&1 &&
        openssl req -new -engine pkcs11 -keyform engine -key "$token_key" -passin "file:$keys/pin.txt" \
            -subj "/CN=Brindlemoss Test Publisher" -out "$keys/token.csr" >/dev/null 2>&1 &&
        certified token publisher && cat "$keys/token.pem" "$keys/root.pem" >"$keys/token-chain.pem"
}
# The local time-stamping service's configuration.
time_stamping_configured() {
    printf '01\n' >"$keys/tsa.serial"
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
}
keys_made() { # keys_made <token folder>
    authority root "Brindlemoss Test Root" && authority stranger "Some Other Root" &&
        issued publisher "Brindlemoss Test Publisher" publisher &&
        issued tsa "Brindlemoss Test Time Stamps" time_stamping &&
        printf 'test password\n' >"$keys/password.txt" &&
        openssl pkcs12 -export -inkey "$keys/publisher.key" -in "$keys/publisher.pem" -certfile "$keys/root.pem" \
            -out "$keys/publisher.p12" -passout pass:"test password" &&
        token_made "$1" && time_stamping_configured
}
