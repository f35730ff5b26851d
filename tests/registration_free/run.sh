#!/bin/sh
# Use without registration, in a fresh prefix in which nothing of the
# server is registered in either view (checked at the start of each case):
#
#     run.sh <build tree> <x64|x86> <folder of the DLL and its assembly manifest> <folder of the clients> [work folder]
#
# The work folder (emptied first) defaults to <build tree>/registration-free;
# another one lets a second caller run beside the tree's own tests.
#
# The client finds the class through its manifest beside it, with the
# assembly beside it or in the assembly's own subfolder, through its
# embedded manifest, and through the assembly manifest activated at run
# time; a copy of the prefix's script host of this architecture with a
# manifest runs a script; the system's own host cannot. After each case no
# key of the class, its programmatic identifiers, its interface or its type
# library exists in either view, so the next case starts from the same
# registry as the first: the cases share one prefix. The marshalling case
# runs last: the platform's marshaller registers the type library when it
# first builds a proxy.
set -u
arch=$2
server=$3
clients=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/shell/driver.sh"
use_tree "$arch" "$1" || exit 2
work=${5:-$1/registration-free}
assembly=Brindlemoss.BinaryFile
probe=$(windows_path "$root/tests/scripts/probe.vbs")
export BRINDLEMOSS_WINEPREFIX="$work/prefix"

# No key of the server in either registry view.
nothing_registered() { # nothing_registered <when>
    left=
    for key in "CLSID\\$clsid" Brindlemoss.BinaryFile Brindlemoss.BinaryFile.1 "Interface\\$iid" "TypeLib\\$libid"; do
        for view in 32 64; do
            if run_as "$arch" reg query "HKCR\\$key" "/reg:$view" >/dev/null 2>&1; then left="$left $key($view)"; fi
        done
    done
    if [ -z "$left" ]; then pass "$1: nothing of the server is registered"; else fail "$1: registered:$left"; fi
}

new_case() { # new_case <title>
    say "== $arch: $1"
    nothing_registered "at the start"
}

# Runs a client and passes on its lines; true when it exits 0.
client() { # client <case> <program> <arguments...>
    name=$1
    shift
    out=$(run_as "$arch" "$@" 2>&1 | tr -d '\r')
    printf '%s\n' "$out" | sed "s/^/  $name: /"
    printf '%s\n' "$out" | grep -q '^FAIL' && return 1
    printf '%s\n' "$out" | grep -q '^PASS' || return 1
    return 0
}

layout() { # layout <app folder> <assembly folder> <client> [manifest]
    rm -rf "$1"
    mkdir -p "$1" "$2"
    cp "$clients/$3.exe" "$1/"
    [ $# -lt 4 ] || cp "$clients/$4" "$1/"
    cp "$server/Brindlemoss.dll" "$server/$assembly.manifest" "$2/"
}

check_case() { # check_case <case> <app folder> <program> [arguments...]
    name=$1
    program=$2/$3
    shift 3
    mkdir -p "$work/scratch/$name"
    check "$name" client "$name" "$program" "$(windows_path "$work/scratch/$name")" "$@"
    nothing_registered "after $name"
}

# The copied host writes the text as UTF-8 behind its mark, and reads it.
copied_host_works() { # copied_host_works <host folder> <target file>
    out=$(run_as "$arch" "$1/cscript.exe" //nologo "$probe" "$(windows_path "$2")" "no registration" | tr -d '\r')
    say "  copied host: $out"
    [ "$out" = "ok Variant()" ] &&
        [ "$(od -An -tx1 "$2" 2>/dev/null)" = "$(printf '\357\273\277no registration' | od -An -tx1)" ]
}
system_host_refuses() {
    out=$(run_as "$arch" cscript //nologo "$probe" "$(windows_path "$work/scratch/system.txt")" "no registration" |
        tr -d '\r')
    say "  system's host: $out"
    [ "$out" = "CreateObject failed: 429" ]
}

rm -rf "$work"
mkdir -p "$work"
booted_prefix "$BRINDLEMOSS_WINEPREFIX" "$arch"

new_case "a client's manifest beside it, the assembly beside it"
layout "$work/beside" "$work/beside" sxs_client sxs_client.exe.manifest
check_case beside "$work/beside" sxs_client.exe

new_case "the assembly in its own subfolder"
layout "$work/subfolder" "$work/subfolder/$assembly" sxs_client sxs_client.exe.manifest
check_case subfolder "$work/subfolder" sxs_client.exe

new_case "the client's manifest inside the program"
layout "$work/embedded" "$work/embedded" sxs_client_embedded
check_case embedded "$work/embedded" sxs_client_embedded.exe

new_case "no client manifest, the assembly manifest activated at run time"
layout "$work/activated" "$work/activated/lib" sxs_client
check_case "before activation" "$work/activated" sxs_client.exe --unregistered
check_case activated "$work/activated" sxs_client.exe --activate "$(windows_path "$work/activated/lib/$assembly.manifest")"

new_case "a copy of the script host with a manifest"
host=$work/script
rm -rf "$host"
mkdir -p "$host" "$work/scratch"
cp "$BRINDLEMOSS_WINEPREFIX/drive_c/windows/$(system_dir_of "$arch")/cscript.exe" "$clients/cscript.exe.manifest" \
    "$server/Brindlemoss.dll" "$server/$assembly.manifest" "$host/"
check "the copied host writes and reads the file" copied_host_works "$host" "$work/scratch/script.txt"
check "the system's own host cannot create it" system_host_refuses
nothing_registered "after the script route"

new_case "through a proxy from another apartment"
layout "$work/marshal" "$work/marshal" sxs_client sxs_client.exe.manifest
mkdir -p "$work/scratch/marshal"
check marshal client marshal "$work/marshal/sxs_client.exe" "$(windows_path "$work/scratch/marshal")" --marshal

stop_wine "$arch"
# A prefix of both architectures takes over a gigabyte; the cases' folders
# and what they wrote stay for a look after a failure.
rm -rf "$BRINDLEMOSS_WINEPREFIX" "$BRINDLEMOSS_WINEPREFIX.lock"
finish "registration-free ($arch)"
