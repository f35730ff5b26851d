#!/bin/sh
# Both architectures side by side in one WoW64 prefix, as a 64-bit Windows
# with both DLLs registered has them:
#
#     run.sh <x64 build tree> <x86 build tree>
#
# Each DLL is registered by its own architecture's regsvr32. Then each
# architecture's script host must create the object in-process from its
# own DLL (the loader's trace shows which file the host's own process
# loaded; a dllhost.exe surrogate of the other architecture would serve it
# too, and must not be there), its client must reach the object through a
# proxy from another apartment, and the type library must be registered for
# both platforms. Unregistering either DLL, in both orders, must leave the
# other whole and working, and unregistering the last must leave nothing.
# Then each DLL is registered for the current user alone, and what that
# wrote must serve its hosts (user_registration.sh).
set -u
x64=$1
x86=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/driver.sh"
work=$x64/side-by-side
export BRINDLEMOSS_WINEPREFIX="$work/wineprefix"
probe=$(windows_path "$root/tests/scripts/probe.vbs")

# The script host of <arch> runs the probe: "ok", with the DLL of <arch>
# loaded by the host's own process.
host_serves() { # host_serves <arch>
    out=$(traced_script "$1" "$work/trace-$1.txt" "$probe" "$(windows_path "$work/probe-$1.txt")" "side by side")
    say "  $1 host: $out"
    [ "$out" = "ok Variant()" ] && process_loaded "$work/trace-$1.txt" cscript.exe "$(dll_of "$1")"
}

client_marshals() { # client_marshals <arch>
    out=$(run_as "$1" "$(tree_of "$1")/tests/side_by_side/registered_client.exe" \
        "$(windows_path "$work/client-$1.txt")" | tr -d '\r')
    say "  $1 client: $out"
    [ "$out" = ok ]
}

register() { # register <arch>
    check "$1: regsvr32 registers its DLL" run_as "$1" regsvr32 /s "$(dll_of "$1")"
}
unregister() {
    check "$1: regsvr32 /u unregisters its DLL" run_as "$1" regsvr32 /u /s "$(dll_of "$1")"
}

# Everything that <arch> needs, present and its own.
whole() { # whole <arch>
    a=$1
    check "$a: both programmatic identifiers name the class" \
        equals "$(key_value "$a" "HKCR\\Brindlemoss.BinaryFile\\CLSID") $(key_value "$a" "HKCR\\Brindlemoss.BinaryFile.1\\CLSID")" \
        "$clsid $clsid"
    check "$a: the application identifier's entries" \
        equals "$(key_value "$a" "HKCR\\AppID\\$appid") $(named_value "$a" "HKCR\\AppID\\Brindlemoss.DLL" AppID)" \
        "Brindlemoss $appid"
    check "$a: its view's class key names its DLL" \
        equals "$(key_value "$a" "HKCR\\CLSID\\$clsid\\InprocServer32")" "$(dll_of "$a")"
    check "$a: its platform's type library key names its DLL" \
        equals "$(key_value "$a" "HKCR\\TypeLib\\$libid\\1.0\\0\\$(platform_of "$a")")" "$(dll_of "$a")"
    check "$a: its view's interface key" has_key "$a" "HKCR\\Interface\\$iid\\ProxyStubClsid32"
    check "$a: its script host creates the object in-process from its own DLL" host_serves "$a"
    check "$a: its client calls IBinaryFile through a proxy from another apartment" client_marshals "$a"
    check "$a: no surrogate served a call" no_surrogate "$BRINDLEMOSS_WINEPREFIX"
}

# Nothing of <arch> is left in its view or in the platform subkey.
gone_from_view() { # gone_from_view <arch>
    a=$1
    check "$a: its view has no class key" lacks_key "$a" "HKCR\\CLSID\\$clsid"
    check "$a: its view has no interface key" lacks_key "$a" "HKCR\\Interface\\$iid"
    check "$a: no type library key of its platform" lacks_key "$a" "HKCR\\TypeLib\\$libid\\1.0\\0\\$(platform_of "$a")"
}

nothing_left() {
    for a in x64 x86; do gone_from_view "$a"; done
    check "no programmatic identifier is left" \
        lacks_key x64 'HKCR\Brindlemoss.BinaryFile' 'HKCR\Brindlemoss.BinaryFile.1'
    check "no application identifier entry is left" lacks_key x64 "HKCR\\AppID\\$appid" 'HKCR\AppID\Brindlemoss.DLL'
    check "no type library key is left" lacks_key x64 "HKCR\\TypeLib\\$libid"
}

both_registered() {
    fresh_prefix "$BRINDLEMOSS_WINEPREFIX"
    rm -rf "$work"
    mkdir -p "$work"
    register x64
    register x86
    check "the type library is registered for win32 and win64" \
        sh -c '[ -n "$1" ] && [ -n "$2" ]' - \
        "$(key_value x64 "HKCR\\TypeLib\\$libid\\1.0\\0\\win32")" "$(key_value x64 "HKCR\\TypeLib\\$libid\\1.0\\0\\win64")"
    whole x64
    whole x86
}

for first in x86 x64; do
    second=$(other_of "$first")
    say "== both registered, then $first unregistered first"
    both_registered
    unregister "$first"
    gone_from_view "$first"
    whole "$second"
    unregister "$second"
    nothing_left
done
. "$root/tests/side_by_side/user_registration.sh"
for arch in x64 x86; do
    user_registration_of "$arch"
    stop_wine "$arch"
done
stop_wine x64
# The prefix takes over a gigabyte; the traces stay for a look after a failure.
rm -rf "$BRINDLEMOSS_WINEPREFIX"
finish "side by side"
