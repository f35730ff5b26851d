#!/bin/sh
# Use without registration, each case in a fresh prefix in which nothing of
# the server is registered in either view (checked at the start):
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
# library exists in either view. The marshalling case runs last, in a prefix
# of its own: the platform's marshaller registers the type library when it
# first builds a proxy.
set -u
tree=$1
arch=$2
server=$3
clients=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../scripts/windows_path.sh"
. "$here/../scripts/identifiers.sh"
work=${5:-$tree/registration-free}
run=$tree/wine-run
stop=$tree/wine-stop
assembly=Brindlemoss.BinaryFile
status=0
clsid=$(guid_of CLSID_BinaryFile)
libid=$(guid_of LIBID_BrindlemossLib)
iid=$(guid_of IID_IBinaryFile)
if [ "$arch" = x64 ]; then system=system32; else system=syswow64; fi

say() { printf '%s\n' "$*"; }
pass() { say "PASS: $*"; }
fail() { say "FAIL: $*"; status=1; }

# No key of the server in either registry view.
nothing_registered() { # nothing_registered <when>
    left=
    for key in "CLSID\\$clsid" Brindlemoss.BinaryFile Brindlemoss.BinaryFile.1 "Interface\\$iid" "TypeLib\\$libid"; do
        for view in 32 64; do
            if "$run" reg query "HKCR\\$key" "/reg:$view" >/dev/null 2>&1; then left="$left $key($view)"; fi
        done
    done
    if [ -z "$left" ]; then pass "$1: nothing of the server is registered"; else fail "$1: registered:$left"; fi
}

# A copy of a pristine prefix, made once.
fresh_prefix() {
    [ -n "${BRINDLEMOSS_WINEPREFIX:-}" ] && "$stop"
    if [ ! -d "$work/template" ]; then
        BRINDLEMOSS_WINEPREFIX=$work/template "$run" cmd /c exit >/dev/null 2>&1
        BRINDLEMOSS_WINEPREFIX=$work/template "$stop"
    fi
    rm -rf "$work/prefix"
    cp -a "$work/template" "$work/prefix"
    export BRINDLEMOSS_WINEPREFIX=$work/prefix
}

# Runs a client and passes on its lines; true when it exits 0.
client() { # client <case> <program> <arguments...>
    name=$1
    shift
    out=$("$run" "$@" 2>&1 | tr -d '\r')
    code=$?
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
    if client "$name" "$program" "$(windows_path "$work/scratch/$name")" "$@"; then
        pass "$name"
    else
        fail "$name"
    fi
    nothing_registered "after $name"
}

rm -rf "$work"
mkdir -p "$work"

say "== $arch: a client's manifest beside it, the assembly beside it"
fresh_prefix
nothing_registered "at the start"
layout "$work/beside" "$work/beside" sxs_client sxs_client.exe.manifest
check_case beside "$work/beside" sxs_client.exe

say "== $arch: the assembly in its own subfolder"
fresh_prefix
nothing_registered "at the start"
layout "$work/subfolder" "$work/subfolder/$assembly" sxs_client sxs_client.exe.manifest
check_case subfolder "$work/subfolder" sxs_client.exe

say "== $arch: the client's manifest inside the program"
fresh_prefix
nothing_registered "at the start"
layout "$work/embedded" "$work/embedded" sxs_client_embedded
check_case embedded "$work/embedded" sxs_client_embedded.exe

say "== $arch: no client manifest, the assembly manifest activated at run time"
fresh_prefix
nothing_registered "at the start"
layout "$work/activated" "$work/activated/lib" sxs_client
check_case "before activation" "$work/activated" sxs_client.exe --unregistered
check_case activated "$work/activated" sxs_client.exe --activate "$(windows_path "$work/activated/lib/$assembly.manifest")"

say "== $arch: a copy of the script host with a manifest"
fresh_prefix
nothing_registered "at the start"
host=$work/script
rm -rf "$host"
mkdir -p "$host" "$work/scratch"
cp "$BRINDLEMOSS_WINEPREFIX/drive_c/windows/$system/cscript.exe" "$clients/cscript.exe.manifest" \
    "$server/Brindlemoss.dll" "$server/$assembly.manifest" "$host/"
target=$work/scratch/script.txt
out=$("$run" "$host/cscript.exe" //nologo "$(windows_path "$here/../scripts/probe.vbs")" "$(windows_path "$target")" "no registration" | tr -d '\r')
expected=$(printf '\357\273\277no registration' | od -An -tx1)
if [ "$out" = "ok Variant()" ] && [ "$(od -An -tx1 "$target" 2>/dev/null)" = "$expected" ]; then
    pass "the copied host writes and reads the file ($out)"
else
    fail "the copied host: $out"
fi
out=$("$run" cscript //nologo "$(windows_path "$here/../scripts/probe.vbs")" "$(windows_path "$work/scratch/system.txt")" \
    "no registration" |
    tr -d '\r')
if [ "$out" = "CreateObject failed: 429" ]; then pass "the system's own host cannot create it ($out)"; else fail "the system's own host: $out"; fi
nothing_registered "after the script route"

say "== $arch: through a proxy from another apartment, in a prefix of its own"
fresh_prefix
nothing_registered "at the start"
layout "$work/marshal" "$work/marshal" sxs_client sxs_client.exe.manifest
mkdir -p "$work/scratch/marshal"
if client marshal "$work/marshal/sxs_client.exe" "$(windows_path "$work/scratch/marshal")" --marshal; then
    pass "marshal"
else
    fail "marshal"
fi

"$stop"
# A prefix of both architectures takes over a gigabyte; the cases' folders
# and what they wrote stay for a look after a failure.
rm -rf "$work/template" "$work/prefix"
[ $status = 0 ] && say "registration-free ($arch): all passed" || say "registration-free ($arch): FAILED"
exit $status
