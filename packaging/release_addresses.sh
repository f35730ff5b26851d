# Sourced by make-dist.sh and make-msi.sh: the web addresses that the
# publisher gives the build, each from the environment and each optional.
#
#   BRINDLEMOSS_PUBLISHER_URL  the publisher's page (Add/Remove Programs' link)
#   BRINDLEMOSS_HELP_URL       where users find help (its support link)
#   BRINDLEMOSS_UPDATE_URL     where updates are announced (its update link)
#   BRINDLEMOSS_RELEASE_URL    the folder on the web that holds the release's
#                              files: the winget manifests name the packages
#                              there, and without it none are written
#
# Nothing is made up when one is missing: what is not given is left out.

release_address_names="BRINDLEMOSS_PUBLISHER_URL BRINDLEMOSS_HELP_URL BRINDLEMOSS_UPDATE_URL BRINDLEMOSS_RELEASE_URL"

# True when every address given is a web address that Windows and winget
# take as it is: http or https, no white space, no quote. Says which is not.
release_addresses_valid() {
    _valid=0
    for _name in $release_address_names; do
        eval "_address=\${$_name:-}"
        [ -n "$_address" ] || continue
        case $_address in
            *[[:space:]\"\'\<\>]*) ;;
            http://?* | https://?* | HTTP://?* | HTTPS://?*) continue ;;
        esac
        echo "$_name is not an http or https address: $_address" >&2
        _valid=1
    done
    return $_valid
}
