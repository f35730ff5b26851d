# Sourced by test-signing.sh: what a signed release is checked for, given
# $keys (signing-test-keys.sh) and $work.

# x64 or x86, as the PE header's machine field says.
pe_architecture() { # pe_architecture <file>
    python3 -c 'import struct, sys
header = open(sys.argv[1], "rb").read(4096)
machine = struct.unpack_from("<H", header, struct.unpack_from("<I", header, 0x3C)[0] + 4)[0]
print({0x8664: "x64", 0x14C: "x86"}.get(machine, "unknown"))' "$1"
}

# Every signed file of the release in <dist dir>, copied into <folder>:
# the zip's DLLs and each package's, as <where>-<architecture>.dll, and the
# packages, as x64.msi and x86.msi. Sets signed_files to all of them.
signed_files_of() { # signed_files_of <dist dir> <folder>
    release_in "$1"
    rm -rf "$2"
    mkdir -p "$2/zip" "$2/x64-msi" "$2/x86-msi"
    unzip -q "$zip" x64/Brindlemoss.dll x86/Brindlemoss.dll -d "$2/zip"
    mv "$2/zip/x64/Brindlemoss.dll" "$2/zip-x64.dll"
    mv "$2/zip/x86/Brindlemoss.dll" "$2/zip-x86.dll"
    cp "$msi" "$2/x64.msi"
    cp "$msi_x86" "$2/x86.msi"
    for _package in x64 x86; do
        (cd "$2/$_package-msi" && msiextract "../$_package.msi" >/dev/null)
        find "$2/$_package-msi" -name Brindlemoss.dll | while read -r _dll; do
            mv "$_dll" "$2/msi-$_package-$(pe_architecture "$_dll").dll"
        done
    done
    signed_files=$(ls "$2"/*.dll "$2"/*.msi)
}

# Verifies against <authority>, by the test publisher, with SHA-256 and the
# product's name; with "stamped", the time stamp too.
verified() { # verified <authority> <file> [stamped]
    osslsigncode verify -CAfile "$keys/$1.pem" -TSA-CAfile "$keys/root.pem" -in "$2" >"$work/verify.log" 2>&1 &&
        grep -q 'Signature verification: ok' "$work/verify.log" &&
        grep -q 'Message digest algorithm *: SHA256' "$work/verify.log" &&
        grep -q 'Text description: Brindlemoss$' "$work/verify.log" &&
        grep -q 'Subject: /CN=Brindlemoss Test Publisher' "$work/verify.log" &&
        { [ "${3:-}" != stamped ] || grep -q 'Timestamp Server Signature verification: ok' "$work/verify.log"; }
}
all_verified() { # all_verified [stamped]
    _count=0
    for _file in $signed_files; do
        verified root "$_file" "$@" || { say "     $_file does not verify:"; sed 's/^/     /' "$work/verify.log"; return 1; }
        _count=$((_count + 1))
    done
    say "     verified $_count signatures"
    [ $_count -eq 7 ]
}
none_verified_by_stranger() {
    for _file in $signed_files; do
        if osslsigncode verify -CAfile "$keys/stranger.pem" -in "$_file" >/dev/null 2>&1; then
            say "     $_file verifies against an authority that did not issue its certificate"
            return 1
        fi
    done
}

# The signature of SHA256SUMS in <dist dir> verifies against <authority>,
# given the list as <checksums>.
checksums_verified() { # checksums_verified <dist dir> <authority> [<checksums>]
    # The certificate is for code signing, which OpenSSL's default purpose
    # for CMS (e-mail) would refuse; the chain is checked all the same.
    openssl cms -verify -binary -inform DER -in "$1/SHA256SUMS.p7s" -content "${3:-$1/SHA256SUMS}" \
        -CAfile "$keys/$2.pem" -purpose any -out /dev/null >"$work/cms.log" 2>&1 && return 0
    sed 's/^/     /' "$work/cms.log"
    return 1
}
# A checksum changed on the list's second line.
changed_checksums_refused() { # changed_checksums_refused <dist dir>
    awk 'NR == 2 { $0 = (substr($0, 1, 1) == "0" ? "1" : "0") substr($0, 2) } 1' "$1/SHA256SUMS" \
        >"$work/changed-SHA256SUMS"
    ! cmp -s "$1/SHA256SUMS" "$work/changed-SHA256SUMS" &&
        ! openssl cms -verify -binary -inform DER -in "$1/SHA256SUMS.p7s" -content "$work/changed-SHA256SUMS" \
            -CAfile "$keys/root.pem" -purpose any -out /dev/null >/dev/null 2>&1
}

# Each DLL of <files> (signed_files_of) without its signature is the one
# of <release> (a zip or another such folder) at its architecture.
dlls_unsigned_equal() { # dlls_unsigned_equal <files> <unsigned zip | files>
    for _file in "$1"/*.dll; do
        _architecture=${_file%.dll}
        _architecture=${_architecture##*-}
        rm -f "$work/removed.dll" "$work/expected.dll"
        osslsigncode remove-signature -in "$_file" -out "$work/removed.dll" >/dev/null 2>&1 ||
            { say "     cannot remove the signature of ${_file##*/}"; return 1; }
        if [ -f "$2" ]; then
            unzip -p "$2" "$_architecture/Brindlemoss.dll" >"$work/expected.dll"
        else
            osslsigncode remove-signature -in "$2/${_file##*/}" -out "$work/expected.dll" >/dev/null 2>&1 || return 1
        fi
        cmp -s "$work/expected.dll" "$work/removed.dll" ||
            { say "     ${_file##*/} differs once its signature is removed"; return 1; }
    done
    rm -f "$work/removed.dll" "$work/expected.dll"
}
# The zips hold the same entries, and all but the DLLs are the same bytes.
rest_of_zip_equal() { # rest_of_zip_equal <zip> <other zip>
    [ "$(unzip -Z1 "$1")" = "$(unzip -Z1 "$2")" ] || { say "     the zips hold different entries"; return 1; }
    for _entry in $(unzip -Z1 "$1" | grep -v 'Brindlemoss\.dll$' | grep -v '/$'); do
        unzip -p "$1" "$_entry" >"$work/entry"
        unzip -p "$2" "$_entry" | cmp -s - "$work/entry" || { say "     $_entry differs"; return 1; }
    done
}
# A package's tables as text, but for what follows from the signed DLLs'
# bytes (their sizes and hashes, the installed size) and the package code,
# which each package draws anew.
package_tables() { # package_tables <msi> <folder>
    rm -rf "$2"
    mkdir -p "$2"
    (cd "$2" && msidump "$1" >/dev/null 2>&1) || return 1
    _dlls=$(awk -F '\t' '$3 ~ /Brindlemoss\.dll$/ { print $1 }' "$2/File.idt")
    for _table in "$2"/*.idt; do
        case ${_table##*/} in
            File.idt) awk -F '\t' 'BEGIN { OFS = "\t" } $3 ~ /Brindlemoss\.dll$/ { $4 = "<size>" } 1' "$_table" ;;
            MsiFileHash.idt) awk -F '\t' -v dlls="$_dlls" 'BEGIN { split(dlls, d, "\n"); for (i in d) skip[d[i]] = 1 }
                !($1 in skip)' "$_table" ;;
            Property.idt) sed 's/^ARPSIZE\t.*/ARPSIZE\t<size>/' "$_table" ;;
            _SummaryInformation.idt) sed 's/^9\t.*/9\t<package code>/' "$_table" ;;
            *) cat "$_table" ;;
        esac >"$_table.text"
    done
}
packages_equal() { # packages_equal <files> <other files>
    for _package in x64 x86; do
        package_tables "$1/$_package.msi" "$work/tables-a" && package_tables "$2/$_package.msi" "$work/tables-b" ||
            return 1
        [ "$(cd "$work/tables-a" && ls)" = "$(cd "$work/tables-b" && ls)" ] ||
            { say "     the $_package packages hold different tables"; return 1; }
        for _table in "$work/tables-a"/*.text; do
            cmp -s "$_table" "$work/tables-b/${_table##*/}" && continue
            say "     the $_package package's ${_table##*/}:"
            diff "$_table" "$work/tables-b/${_table##*/}" | sed 's/^/     /'
            return 1
        done
    done
}
