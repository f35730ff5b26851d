# Sourced by the drivers here: the Windows name of a Unix path, through the
# drive Z: that Wine maps to the Unix root.
windows_path() {
    case $1 in
        /*) printf 'Z:%s' "$1" | tr / '\\' ;;
        *) printf 'Z:%s/%s' "$(pwd)" "$1" | tr / '\\' ;;
    esac
}
