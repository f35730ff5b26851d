# Authenticode signatures for the release's files, sourced by make-dist.sh
# and the signing test. The publisher's certificate comes from the
# environment:
#
#   BRINDLEMOSS_SIGN_PKCS12         a PKCS#12 file holding the certificate,
#                                   its chain and the private key, with
#   BRINDLEMOSS_SIGN_PASSWORD_FILE  a file whose first line is its password;
# or
#   BRINDLEMOSS_SIGN_CERT           the certificate chain, PEM, with
#   BRINDLEMOSS_SIGN_KEY            its private key, PEM (when the key is
#                                   encrypted, BRINDLEMOSS_SIGN_PASSWORD_FILE
#                                   holds its password);
#   BRINDLEMOSS_TIMESTAMP_URL       optional: an RFC 3161 time-stamping
#                                   service that counter-signs each signature.
#
# Nothing set: nothing is signed. Without a time stamp the signing time
# recorded is SOURCE_DATE_EPOCH's, so that the same certificate signs the
# same file into the same bytes; with one, the service's time is what
# counts, and the signature records the real time.

signing_product_name=Brindlemoss

signing_fail() { echo "signing: $*" >&2; exit 1; }

# True when the environment asks for signatures; stops the caller with a
# message when what it names is incomplete, contradictory or unreadable.
signing_requested() {
    _pkcs12=${BRINDLEMOSS_SIGN_PKCS12:-}
    _cert=${BRINDLEMOSS_SIGN_CERT:-}
    _key=${BRINDLEMOSS_SIGN_KEY:-}
    _password=${BRINDLEMOSS_SIGN_PASSWORD_FILE:-}
    if [ -z "$_pkcs12$_cert$_key$_password${BRINDLEMOSS_TIMESTAMP_URL:-}" ]; then
        return 1
    fi
    if [ -n "$_pkcs12" ] && [ -n "$_cert$_key" ]; then
        signing_fail "BRINDLEMOSS_SIGN_PKCS12 and BRINDLEMOSS_SIGN_CERT/_KEY are both set: name one certificate"
    fi
    if [ -n "$_pkcs12" ]; then
        [ -n "$_password" ] || signing_fail "BRINDLEMOSS_SIGN_PKCS12 needs BRINDLEMOSS_SIGN_PASSWORD_FILE, a file holding its password"
        set -- "$_pkcs12" "$_password"
    elif [ -n "$_cert" ] || [ -n "$_key" ]; then
        [ -n "$_cert" ] && [ -n "$_key" ] || signing_fail "BRINDLEMOSS_SIGN_CERT and BRINDLEMOSS_SIGN_KEY go together"
        set -- "$_cert" "$_key" ${_password:+"$_password"}
    else
        signing_fail "BRINDLEMOSS_SIGN_PASSWORD_FILE or BRINDLEMOSS_TIMESTAMP_URL is set, but no certificate: set BRINDLEMOSS_SIGN_PKCS12 or BRINDLEMOSS_SIGN_CERT and BRINDLEMOSS_SIGN_KEY"
    fi
    for _file in "$@"; do
        [ -r "$_file" ] || signing_fail "cannot read $_file"
    done
    command -v osslsigncode >/dev/null 2>&1 || signing_fail "osslsigncode is missing: run tools/install-deps"
    return 0
}

# Signs <file> in place (a PE file or an installer package): SHA-256, the
# product's name as the description, the time stamp when a service is named.
sign_file() { # sign_file <file>
    set -- "$1" -h sha256 -n "$signing_product_name"
    if [ -n "${BRINDLEMOSS_SIGN_PKCS12:-}" ]; then
        set -- "$@" -pkcs12 "$BRINDLEMOSS_SIGN_PKCS12" -readpass "$BRINDLEMOSS_SIGN_PASSWORD_FILE"
    else
        set -- "$@" -certs "$BRINDLEMOSS_SIGN_CERT" -key "$BRINDLEMOSS_SIGN_KEY"
        [ -z "${BRINDLEMOSS_SIGN_PASSWORD_FILE:-}" ] || set -- "$@" -readpass "$BRINDLEMOSS_SIGN_PASSWORD_FILE"
    fi
    if [ -n "${BRINDLEMOSS_TIMESTAMP_URL:-}" ]; then
        set -- "$@" -ts "$BRINDLEMOSS_TIMESTAMP_URL"
    else
        set -- "$@" -time "${SOURCE_DATE_EPOCH:?}"
    fi
    _signed=$1.signed
    _file=$1
    shift
    rm -f "$_signed"
    if ! osslsigncode sign "$@" -in "$_file" -out "$_signed" >"$_signed.log" 2>&1; then
        sed 's/^/    /' "$_signed.log" >&2
        rm -f "$_signed" "$_signed.log"
        signing_fail "signing $_file failed"
    fi
    rm -f "$_signed.log"
    mv "$_signed" "$_file"
}
