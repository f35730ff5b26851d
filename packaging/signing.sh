# Authenticode signatures for the release's files and a detached signature
# of its checksum list, sourced by make-dist.sh and the signing test. The
# publisher's certificate and key come from the environment, in one of
# three forms:
#
#   a PKCS#12 file
#     BRINDLEMOSS_SIGN_PKCS12         the certificate, its chain and the key;
#     BRINDLEMOSS_SIGN_PASSWORD_FILE  a file whose first line is its password.
#   PEM files
#     BRINDLEMOSS_SIGN_CERT           the certificate chain, the publisher's
#                                     certificate first;
#     BRINDLEMOSS_SIGN_KEY            its private key (when the key is
#                                     encrypted, BRINDLEMOSS_SIGN_PASSWORD_FILE
#                                     holds its password).
#   a key on a PKCS#11 token or HSM, which never leaves it
#     BRINDLEMOSS_SIGN_CERT           the certificate chain, as above;
#     BRINDLEMOSS_SIGN_PKCS11_MODULE  the token's PKCS#11 module;
#     BRINDLEMOSS_SIGN_PKCS11_KEY     the key's PKCS#11 URI, without a PIN;
#     BRINDLEMOSS_SIGN_PIN_FILE       a file whose first line is the PIN.
#
# and, whatever the form, one of
#     BRINDLEMOSS_TIMESTAMP_URL       an RFC 3161 time-stamping service that
#                                     counter-signs each signature;
#     BRINDLEMOSS_SIGN_WITHOUT_TIMESTAMP=1  the publisher accepts signatures
#                                     that stop verifying when the
#                                     certificate expires.
#
# Nothing set: nothing is signed. Passwords and the PIN reach the tools as
# the names of their files, never as text on a command line or in the
# environment. Without a time stamp the signing time recorded is
# SOURCE_DATE_EPOCH's, so that the same certificate signs the same file into
# the same bytes, but never before the certificate's start of validity,
# which a signature dated earlier would contradict.

signing_product_name=Brindlemoss
. "$root/packaging/signing-environment.sh"

signing_fail() { echo "signing: $*" >&2; exit 1; }

# True when the environment asks for signatures. Stops the caller with a
# message when what it names is incomplete, contradictory or unreadable,
# or when a trial signature of a copy of <PE file> fails (a token that
# refuses the PIN, a key that is not the certificate's, a service that does
# not answer), so that nothing of the release is made in vain. Keeps its
# files in <work folder>, which the caller removes.
signing_requested() { # signing_requested <work folder> <PE file>
    [ -n "${BRINDLEMOSS_SIGN_PKCS12:-}${BRINDLEMOSS_SIGN_CERT:-}${BRINDLEMOSS_SIGN_KEY:-}${BRINDLEMOSS_SIGN_PASSWORD_FILE:-}${BRINDLEMOSS_SIGN_PKCS11_MODULE:-}${BRINDLEMOSS_SIGN_PKCS11_KEY:-}${BRINDLEMOSS_SIGN_PIN_FILE:-}${BRINDLEMOSS_TIMESTAMP_URL:-}" ] ||
        return 1
    signing_work=$1
    _trial=$2
    signing_form_of_key
    signing_time_stamp_policy
    case $signing_form in
        pkcs12) set -- "$BRINDLEMOSS_SIGN_PKCS12" "$BRINDLEMOSS_SIGN_PASSWORD_FILE" ;;
        pem) set -- "$BRINDLEMOSS_SIGN_CERT" "$BRINDLEMOSS_SIGN_KEY" ${BRINDLEMOSS_SIGN_PASSWORD_FILE:+"$BRINDLEMOSS_SIGN_PASSWORD_FILE"} ;;
        token) set -- "$BRINDLEMOSS_SIGN_CERT" "$BRINDLEMOSS_SIGN_PIN_FILE" ;;
    esac
    for _file in "$@"; do
        [ -f "$_file" ] && [ -r "$_file" ] || signing_fail "cannot read $_file"
    done
    if [ $signing_form = token ] && ! [ -f "$BRINDLEMOSS_SIGN_PKCS11_MODULE" ]; then
        signing_fail "the PKCS#11 module $BRINDLEMOSS_SIGN_PKCS11_MODULE is missing"
    fi
    command -v osslsigncode >/dev/null 2>&1 || signing_fail "osslsigncode is missing: run tools/install-deps"
    mkdir -p "$signing_work"
    signing_certificates
    signing_time=$(signing_time_of "$signing_work/signer.pem") || exit 1
    cp "$_trial" "$signing_work/trial.dll"
    printf 'trial\n' >"$signing_work/trial.txt"
    sign_file "$signing_work/trial.dll"
    sign_checksums "$signing_work/trial.txt"
    rm -f "$signing_work/trial.dll" "$signing_work/trial.txt" "$signing_work/trial.txt.p7s"
    return 0
}

# Signs <file> in place (a PE file or an installer package): SHA-256, the
# product's name as the description, the time stamp when a service is named.
sign_file() { # sign_file <file>
    set -- "$1" -h sha256 -n "$signing_product_name"
    case $signing_form in
        pkcs12) set -- "$@" -pkcs12 "$BRINDLEMOSS_SIGN_PKCS12" -readpass "$BRINDLEMOSS_SIGN_PASSWORD_FILE" ;;
        pem)
            set -- "$@" -certs "$BRINDLEMOSS_SIGN_CERT" -key "$BRINDLEMOSS_SIGN_KEY"
            [ -z "${BRINDLEMOSS_SIGN_PASSWORD_FILE:-}" ] || set -- "$@" -readpass "$BRINDLEMOSS_SIGN_PASSWORD_FILE"
            ;;
        token)
            set -- "$@" -pkcs11module "$BRINDLEMOSS_SIGN_PKCS11_MODULE" -certs "$BRINDLEMOSS_SIGN_CERT" \
                -key "$BRINDLEMOSS_SIGN_PKCS11_KEY" -readpass "$BRINDLEMOSS_SIGN_PIN_FILE"
            ;;
    esac
    if [ -n "${BRINDLEMOSS_TIMESTAMP_URL:-}" ]; then
        set -- "$@" -ts "$BRINDLEMOSS_TIMESTAMP_URL"
    else
        set -- "$@" -time "$signing_time"
    fi
    _signed=$1.signed
    _file=$1
    shift
    rm -f "$_signed"
    if ! osslsigncode sign "$@" -in "$_file" -out "$_signed" >"$_signed.log" 2>&1 </dev/null; then
        sed 's/^/    /' "$_signed.log" >&2
        rm -f "$_signed" "$_signed.log"
        signing_fail "signing $_file failed"
    fi
    rm -f "$_signed.log"
    mv "$_signed" "$_file"
}

# Writes <file>.p7s: a detached CMS signature of <file> (DER, SHA-256) by
# the same certificate and key, with the certificate's chain.
sign_checksums() { # sign_checksums <file>
    set -- "$1" -sign -binary -md sha256 -in "$1" -outform DER -out "$1.p7s" -signer "$signing_work/signer.pem"
    [ ! -s "$signing_work/chain.pem" ] || set -- "$@" -certfile "$signing_work/chain.pem"
    _config=${OPENSSL_CONF:-}
    case $signing_form in
        pkcs12) set -- "$@" -inkey "$BRINDLEMOSS_SIGN_PKCS12" -passin "file:$BRINDLEMOSS_SIGN_PASSWORD_FILE" ;;
        pem)
            set -- "$@" -inkey "$BRINDLEMOSS_SIGN_KEY"
            [ -z "${BRINDLEMOSS_SIGN_PASSWORD_FILE:-}" ] || set -- "$@" -passin "file:$BRINDLEMOSS_SIGN_PASSWORD_FILE"
            ;;
        token)
            set -- "$@" -engine pkcs11 -keyform engine -inkey "$BRINDLEMOSS_SIGN_PKCS11_KEY" \
                -passin "file:$BRINDLEMOSS_SIGN_PIN_FILE"
            _config=$signing_work/engine.cnf
            ;;
    esac
    _file=$1
    shift
    if ! env ${_config:+OPENSSL_CONF="$_config"} openssl cms "$@" >"$_file.log" 2>&1 </dev/null; then
        sed 's/^/    /' "$_file.log" >&2
        rm -f "$_file.p7s" "$_file.log"
        signing_fail "signing $_file failed"
    fi
    rm -f "$_file.log"
}
