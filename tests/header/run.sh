#!/bin/sh
# The public header compiled as each kind of client compiles it, every
# warning an error:
#
#     run.sh <x64|x86> <work folder> <build tree>
#
# C11 and C++17 with the architecture's mingw-w64 compilers (the C program
# of two files linked, the C++ one run: its __uuidof must be the interface's
# identifier), and as Visual C++ compiles it: clang in MSVC mode against
# Wine's MSVC-compatible headers. That last for C++ on x64 only: on i686,
# Wine 8's winnt.h defines functions that clang takes for its own built-ins
# there, and fails before it reaches the header.
set -u
arch=$1
work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/shell/driver.sh"
use_tree "$arch" "$3" || exit 2
here=$root/tests/header
prefix=$(tool_prefix_of "$arch")
rm -rf "$work"
mkdir -p "$work"
strict="-Wall -Wextra -pedantic -Werror"

check "C11 with $prefix-gcc, two files of one program linked" \
    "$prefix-gcc-posix" -std=c11 $strict -I"$root/include" "$here/check.c" "$here/check_second.c" \
    -o "$work/check_c.exe" -loleaut32 -lole32 -luuid
check "C++17 with $prefix-g++" \
    "$prefix-g++-posix" -std=c++17 $strict -I"$root/include" "$here/check.cpp" -o "$work/check_cpp.exe" \
    -static -lole32 -luuid
check "C++17 with $prefix-g++: __uuidof(IBinaryFile) is IID_IBinaryFile" run_as "$arch" "$work/check_cpp.exe"

msvc_target=$(cpu_of "$arch")-pc-windows-msvc
msvc_mode() { # msvc_mode <clang or clang++> <standard> <sources...>
    compiler=$1
    standard=$2
    shift 2
    "$compiler" --target="$msvc_target" -fms-extensions -fms-compatibility -U__clang__ -fsyntax-only -nostdinc \
        -isystem /usr/include/wine/wine/msvcrt -isystem /usr/include/wine/wine/windows -I"$root/include" \
        -std="$standard" -Wall -Wextra -Werror "$@"
}
check "C11 in MSVC mode ($msvc_target)" msvc_mode clang c11 "$here/check.c" "$here/check_second.c"
if [ "$arch" = x64 ]; then
    check "C++17 in MSVC mode ($msvc_target), with __uuidof and IID_PPV_ARGS" msvc_mode clang++ c++17 "$here/check.cpp"
else
    say "skip C++17 in MSVC mode ($msvc_target): Wine's winnt.h fails there before the header"
fi

# The interface's GUID as text, for __declspec(uuid), is the one of its parts.
text=$(sed -n 's/^#define BRINDLEMOSS_UUID_TEXT_IID_IBinaryFile "\(.*\)"$/{\1}/p' "$root/include/Brindlemoss.h")
check "the header's text of the interface's GUID spells its parts" equals "$text" "$iid"
finish "header"
