# Sourced by signing.sh: what the environment names for signing (see
# there), checked, and what follows from it: the form of the key, the
# time-stamp policy, the certificates apart and the signing time.

# Sets signing_form to pkcs12, pem or token, or stops with what is missing
# or named twice.
signing_form_of_key() {
    _forms=
    [ -z "${BRINDLEMOSS_SIGN_PKCS12:-}" ] || _forms="$_forms BRINDLEMOSS_SIGN_PKCS12"
    [ -z "${BRINDLEMOSS_SIGN_KEY:-}" ] || _forms="$_forms BRINDLEMOSS_SIGN_KEY"
    [ -z "${BRINDLEMOSS_SIGN_PKCS11_MODULE:-}${BRINDLEMOSS_SIGN_PKCS11_KEY:-}" ] || _forms="$_forms BRINDLEMOSS_SIGN_PKCS11_*"
    case $_forms in
        *' '*' '*) signing_fail "two forms of the key are named ($_forms ): name one" ;;
        ' BRINDLEMOSS_SIGN_PKCS12') signing_form=pkcs12 ;;
        ' BRINDLEMOSS_SIGN_KEY') signing_form=pem ;;
        ' BRINDLEMOSS_SIGN_PKCS11_*') signing_form=token ;;
        *) signing_fail "no key is named: set BRINDLEMOSS_SIGN_PKCS12, BRINDLEMOSS_SIGN_CERT with BRINDLEMOSS_SIGN_KEY, or BRINDLEMOSS_SIGN_CERT with BRINDLEMOSS_SIGN_PKCS11_MODULE and BRINDLEMOSS_SIGN_PKCS11_KEY" ;;
    esac
    case $signing_form in
        pkcs12)
            [ -z "${BRINDLEMOSS_SIGN_CERT:-}" ] ||
                signing_fail "BRINDLEMOSS_SIGN_PKCS12 and BRINDLEMOSS_SIGN_CERT are both set: name one certificate"
            [ -n "${BRINDLEMOSS_SIGN_PASSWORD_FILE:-}" ] ||
                signing_fail "BRINDLEMOSS_SIGN_PKCS12 needs BRINDLEMOSS_SIGN_PASSWORD_FILE, a file holding its password"
            ;;
        pem)
            [ -n "${BRINDLEMOSS_SIGN_CERT:-}" ] || signing_fail "BRINDLEMOSS_SIGN_KEY needs BRINDLEMOSS_SIGN_CERT, its certificate chain"
            ;;
        token)
            [ -n "${BRINDLEMOSS_SIGN_PKCS11_MODULE:-}" ] && [ -n "${BRINDLEMOSS_SIGN_PKCS11_KEY:-}" ] ||
                signing_fail "BRINDLEMOSS_SIGN_PKCS11_MODULE and BRINDLEMOSS_SIGN_PKCS11_KEY go together"
            [ -n "${BRINDLEMOSS_SIGN_CERT:-}" ] || signing_fail "a key on a token needs BRINDLEMOSS_SIGN_CERT, its certificate chain"
            [ -n "${BRINDLEMOSS_SIGN_PIN_FILE:-}" ] ||
                signing_fail "a key on a token needs BRINDLEMOSS_SIGN_PIN_FILE, a file holding the PIN"
            [ -z "${BRINDLEMOSS_SIGN_PASSWORD_FILE:-}" ] ||
                signing_fail "BRINDLEMOSS_SIGN_PASSWORD_FILE is for a key in a file; a token's PIN goes in BRINDLEMOSS_SIGN_PIN_FILE"
            case $BRINDLEMOSS_SIGN_PKCS11_KEY in
                pkcs11:*) ;;
                *) signing_fail "BRINDLEMOSS_SIGN_PKCS11_KEY is not a PKCS#11 URI (pkcs11:token=...;object=...;type=private)" ;;
            esac
            case $BRINDLEMOSS_SIGN_PKCS11_KEY in
                *pin-value=* | *pin-source=*)
                    signing_fail "BRINDLEMOSS_SIGN_PKCS11_KEY names the PIN: take it out of the URI and put it in BRINDLEMOSS_SIGN_PIN_FILE" ;;
            esac
            ;;
    esac
    [ $signing_form = token ] || [ -z "${BRINDLEMOSS_SIGN_PIN_FILE:-}" ] ||
        signing_fail "BRINDLEMOSS_SIGN_PIN_FILE is for a key on a token; a file's password goes in BRINDLEMOSS_SIGN_PASSWORD_FILE"
}

# A signature without a time stamp stops verifying when the certificate
# expires, and a release signed so is refused unless the publisher says that
# this is meant.
signing_time_stamp_policy() {
    case ${BRINDLEMOSS_SIGN_WITHOUT_TIMESTAMP:-} in
        '' | 1) ;;
        *) signing_fail "BRINDLEMOSS_SIGN_WITHOUT_TIMESTAMP is \"$BRINDLEMOSS_SIGN_WITHOUT_TIMESTAMP\": set it to 1 or leave it unset" ;;
    esac
    if [ -n "${BRINDLEMOSS_TIMESTAMP_URL:-}" ] && [ -n "${BRINDLEMOSS_SIGN_WITHOUT_TIMESTAMP:-}" ]; then
        signing_fail "BRINDLEMOSS_TIMESTAMP_URL and BRINDLEMOSS_SIGN_WITHOUT_TIMESTAMP=1 are both set: name one"
    fi
    if [ -z "${BRINDLEMOSS_TIMESTAMP_URL:-}" ] && [ -z "${BRINDLEMOSS_SIGN_WITHOUT_TIMESTAMP:-}" ]; then
        signing_fail "no time-stamping service: set BRINDLEMOSS_TIMESTAMP_URL to an RFC 3161 service, or BRINDLEMOSS_SIGN_WITHOUT_TIMESTAMP=1 if the signatures may stop verifying when the certificate expires"
    fi
}

# The publisher's certificate alone (signer.pem) and the rest of its chain
# (chain.pem, perhaps empty) in the work folder, for the checksums'
# signature, which takes them apart; and, for a token, the OpenSSL
# configuration that names its module to the PKCS#11 engine.
signing_certificates() {
    if [ $signing_form = pkcs12 ]; then
        openssl pkcs12 -in "$BRINDLEMOSS_SIGN_PKCS12" -passin "file:$BRINDLEMOSS_SIGN_PASSWORD_FILE" -nokeys -clcerts \
            -out "$signing_work/signer.pem" 2>"$signing_work/openssl.log" &&
            openssl pkcs12 -in "$BRINDLEMOSS_SIGN_PKCS12" -passin "file:$BRINDLEMOSS_SIGN_PASSWORD_FILE" -nokeys -cacerts \
                -out "$signing_work/chain.pem" 2>>"$signing_work/openssl.log" ||
            { sed 's/^/    /' "$signing_work/openssl.log" >&2; signing_fail "cannot open $BRINDLEMOSS_SIGN_PKCS12 with its password"; }
    else
        awk '/-----BEGIN CERTIFICATE-----/ { n++ } n == 1' "$BRINDLEMOSS_SIGN_CERT" >"$signing_work/signer.pem"
        awk '/-----BEGIN CERTIFICATE-----/ { n++ } n > 1' "$BRINDLEMOSS_SIGN_CERT" >"$signing_work/chain.pem"
    fi
    grep -q -- '-----BEGIN CERTIFICATE-----' "$signing_work/signer.pem" ||
        signing_fail "no certificate in ${BRINDLEMOSS_SIGN_CERT:-$BRINDLEMOSS_SIGN_PKCS12}"
    if [ $signing_form = token ]; then
        printf '%s\n' 'openssl_conf = init' '[init]' 'engines = engines' '[engines]' 'pkcs11 = pkcs11' '[pkcs11]' \
            "MODULE_PATH = $BRINDLEMOSS_SIGN_PKCS11_MODULE" >"$signing_work/engine.cnf"
    fi
}

# SOURCE_DATE_EPOCH, or the certificate's start of validity when that is
# later.
signing_time_of() { # signing_time_of <certificate>
    _start=$(date -u -d "$(openssl x509 -in "$1" -noout -startdate | sed 's/^notBefore=//')" +%s) ||
        signing_fail "cannot read the start of validity of the certificate"
    if [ "$_start" -gt "${SOURCE_DATE_EPOCH:?}" ]; then printf '%s' "$_start"; else printf '%s' "$SOURCE_DATE_EPOCH"; fi
}
