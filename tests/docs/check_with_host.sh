#!/bin/sh
# The guide's checks that need a program of the architecture:
#
#     check_with_host.sh snippets <x64|x86> <build tree> <work folder>
#         the snippets of hosts that cannot run here, against the type
#         library read from the tree's DLL;
#     check_with_host.sh host_codes <x64|x86> <build tree> <work folder>
#         the tables of what VBScript and JScript show for each code,
#         against what the architecture's cscript shows (the DLL registered).
set -u
what=$1
arch=$2
tree=$3
work=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/driver.sh"
use_tree "$arch" "$tree" || exit 2
here=$root/tests/docs
rm -rf "$work"
mkdir -p "$work"

case $what in
    snippets)
        run_as "$arch" "$tree/tests/docs/type_library_dump.exe" "$(dll_of "$arch")" </dev/null |
            tr -d '\r' >"$work/type_library.txt"
        check "the type library read from $(dll_of "$arch")" grep -q '^library ' "$work/type_library.txt"
        check "the snippets name what the type library and the manifest declare" \
            python3 "$here/check_snippets.py" "$root" "$work/type_library.txt" "$tree/bin/Brindlemoss.BinaryFile.manifest"
        ;;
    host_codes)
        mkdir -p "$work/scratch"
        # Sparse: 2^31 bytes that take no disk.
        truncate -s 2G "$work/huge.bin"
        for script in host_codes.vbs:vbscript.md:Err.Number host_codes.js:jscript.md:e.number; do
            probe=${script%%:*}
            rest=${script#*:}
            page=${rest%%:*}
            column=${rest#*:}
            run_as "$arch" cscript //nologo "$(windows_path "$here/$probe")" "$(windows_path "$work/scratch")" \
                "$(windows_path "$work/huge.bin")" </dev/null | tr -d '\r' >"$work/$probe.txt"
            check "$probe reports every code" test "$(grep -c . "$work/$probe.txt")" -ge 7
            check "docs/$page: the $column of every code is what cscript ($arch) shows" \
                python3 "$here/check_host_codes.py" "$root/docs/$page" "$column" "$work/$probe.txt"
        done
        rm -f "$work/huge.bin"
        check "no surrogate served a call" no_surrogate "$tree/wineprefix"
        ;;
    *) echo "check_with_host.sh: snippets or host_codes, not $what" >&2; exit 2 ;;
esac
finish "the guide's $what ($arch)"
