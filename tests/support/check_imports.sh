#!/bin/sh
# Fails unless every DLL that the given PE file imports is a system DLL.
objdump=$1
file=$2
allowed='^(kernel32|user32|advapi32|ole32|oleaut32|msvcrt|ntdll|rpcrt4|shell32|shlwapi|api-ms-win-[a-z0-9-]+)\.dll$'
imports=$("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || { echo "no imports found in $file"; exit 1; }
status=0
for dll in $imports; do
    lower=$(printf '%s' "$dll" | tr 'A-Z' 'a-z')
    if printf '%s\n' "$lower" | grep -Eq "$allowed"; then
        echo "system: $dll"
    else
        echo "NOT A SYSTEM DLL: $dll"
        status=1
    fi
done
exit $status
