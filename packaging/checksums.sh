# The release's checksum list, SHA256SUMS, sourced by make-dist.sh and the
# release's tests. It names each file of the release folder, and each file
# of the zip by the path it has once the zip is extracted beside it into a
# folder named after it (what Windows' Extract All proposes): signed, the
# list then vouches for the type libraries, manifests and scripts too, which
# carry no signature of their own. Names hold no spaces.

# write_checksums <dist dir> <zip's staged folder> <zip> <other file...>:
# the files are named as in <dist dir>.
write_checksums() {
    _dist=$1 _staged=$2 _zip=$3
    shift 3
    _folder=${_zip%.zip}
    { (cd "$_dist" && sha256sum "$_zip" "$@") &&
        (cd "$_staged" && find . -type f -exec sha256sum {} + | sed "s|  \./|  $_folder/|" | LC_ALL=C sort -k 2); } \
        >"$_dist/SHA256SUMS"
}

# True when SHA256SUMS in <dist dir> names every file of the release and of
# its zip, once, and each file matches; says what differed. Unpacks the zip
# into <work folder>.
checksums_match() { # checksums_match <dist dir> <work folder>
    rm -rf "$2"
    mkdir -p "$2"
    for _entry in "$1"/*; do ln -s "$_entry" "$2/"; done
    _zip=$(cd "$1" && ls Brindlemoss-*-windows.zip)
    unzip -q "$1/$_zip" -d "$2/${_zip%.zip}"
    (cd "$2" && find -L . -type f ! -name SHA256SUMS ! -name SHA256SUMS.p7s | sed 's|^\./||' | LC_ALL=C sort) >"$2.found"
    sed 's/^[0-9a-f]*  //' "$1/SHA256SUMS" | LC_ALL=C sort >"$2.listed"
    if ! cmp -s "$2.listed" "$2.found"; then
        say "     SHA256SUMS lists (<) and the release holds (>):"
        diff "$2.listed" "$2.found" | grep '^[<>]' | sed 's/^/     /'
        return 1
    fi
    (cd "$2" && sha256sum --strict --quiet -c SHA256SUMS) | sed 's/^/     /'
    (cd "$2" && sha256sum --strict --status -c SHA256SUMS)
}
