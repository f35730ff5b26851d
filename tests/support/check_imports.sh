#!/bin/sh
# Fails unless every DLL that the given PE file of <arch> imports is a
# system DLL:
#
#     check_imports.sh <x64|x86> <file>
set -u
arch=$1
file=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/shell/driver.sh"
allowed='^(kernel32|user32|advapi32|ole32|oleaut32|msvcrt|ntdll|rpcrt4|shell32|shlwapi|api-ms-win-[a-z0-9-]+)\.dll$'
imports=$("$(tool_prefix_of "$arch")-objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
check "$file imports DLLs" test -n "$imports"
system_dll() { printf '%s\n' "$1" | tr '[:upper:]' '[:lower:]' | grep -Eq "$allowed"; }
for dll in $imports; do
    check "a system DLL: $dll" system_dll "$dll"
done
finish "imports"
