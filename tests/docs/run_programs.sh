#!/bin/sh
# Every complete program that the guide's pages show, taken from the pages
# and run by one architecture's hosts with the tree's DLL registered; what
# each prints must be what its page says it prints:
#
#     run_programs.sh <x64|x86> <build tree> <work folder>
#
# Scripts run through the architecture's cscript; C and C++ programs are
# compiled with its mingw-w64 compilers, as a user of the header would.
set -u
arch=$1
tree=$2
work=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/driver.sh"
use_tree "$arch" "$tree" || exit 2
rm -rf "$work" "$tree/wineprefix/drive_c/Temp/brindlemoss"
mkdir -p "$work"
prefix=$(tool_prefix_of "$arch")

python3 "$root/tests/docs/extract_programs.py" "$root" "$work" >"$work/programs.txt" || fail "every program has its output"
while read -r name where; do
    program=$work/$name
    case $name in
        *.vbs | *.js) command="cscript //nologo $(windows_path "$program")" ;;
        *.c) "$prefix-gcc-posix" -std=c11 -Wall -Werror -I"$root/include" "$program" -o "$program.exe" \
            -static -loleaut32 -lole32 -luuid && command=$program.exe ;;
        *.cpp) "$prefix-g++-posix" -std=c++17 -Wall -Werror -I"$root/include" "$program" -o "$program.exe" \
            -static -loleaut32 -lole32 -luuid && command=$program.exe ;;
    esac
    # The command's words hold no spaces but the script's Windows path's.
    # shellcheck disable=SC2086
    run_as "$arch" $command </dev/null 2>"$work/stderr.txt" | tr -d '\r' >"$program.printed"
    check "$where prints what its page says" cmp -s "$program.printed" "$program.expected"
    cmp -s "$program.printed" "$program.expected" || diff "$program.expected" "$program.printed"
done <"$work/programs.txt"
check "no surrogate served a call" no_surrogate "$tree/wineprefix"
finish "the guide's programs ($arch)"
