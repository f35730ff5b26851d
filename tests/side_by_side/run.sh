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
set -u
x64=$1
x86=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../scripts/windows_path.sh"
work=$x64/side-by-side
export BRINDLEMOSS_WINEPREFIX=$work/wineprefix
status=0

. "$here/../scripts/identifiers.sh"
clsid=$(guid_of CLSID_BinaryFile)
libid=$(guid_of LIBID_BrindlemossLib)
appid=$(guid_of APPID_Brindlemoss)
iid=$(guid_of IID_IBinaryFile)

say() { printf '%s\n' "$*"; }
pass() { say "PASS: $*"; }
fail() { say "FAIL: $*"; status=1; }
check() { # check <description> <command...>
    what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}

tree_of() { [ "$1" = x64 ] && printf '%s' "$x64" || printf '%s' "$x86"; }
other_of() { [ "$1" = x64 ] && printf x86 || printf x64; }
platform_of() { [ "$1" = x64 ] && printf win64 || printf win32; }
dll_of() { windows_path "$(tree_of "$1")/bin/Brindlemoss.dll"; }

# The default value of a key as the registry view of <arch> shows it; fails
# when the key is missing.
value() { # value <arch> <key>
    "$(tree_of "$1")/wine-run" reg query "$2" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p' |
        grep . || return 1
}
named_value() { # named_value <arch> <key> <name>
    "$(tree_of "$1")/wine-run" reg query "$2" /v "$3" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$3 *REG_SZ *//p" |
        grep . || return 1
}
has_key() { "$(tree_of "$1")/wine-run" reg query "$2" >/dev/null 2>&1; }
lacks_key() { ! has_key "$@"; }
equals() { [ "$1" = "$2" ]; }

# Ends any surrogate of this prefix, by its id, and says whether there was one.
no_surrogate() {
    found=0
    for pid in $(pgrep -f 'dllhost\.exe' 2>/dev/null); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$BRINDLEMOSS_WINEPREFIX"; then
            found=1
            kill "$pid" 2>/dev/null
        fi
    done
    [ $found = 0 ]
}

# The script host of <arch> runs the probe: "ok", with the DLL of <arch>
# loaded by the host's own process.
host_serves() { # host_serves <arch>
    tree=$(tree_of "$1")
    trace=$work/trace-$1.txt
    out=$(WINEDEBUG=+loaddll "$tree/wine-run" cscript //nologo "$(windows_path "$here/../scripts/probe.vbs")" \
        "$(windows_path "$work/probe-$1.txt")" "side by side" 2>"$trace" | tr -d '\r')
    # The trace doubles each back-slash of a name.
    sed 's/\\\\/\\/g' "$trace" >"$trace.plain"
    host_pid=$(grep -i 'Loaded L"C:.windows.sys[a-z0-9]*.cscript\.exe"' "$trace.plain" | head -n 1 | cut -d: -f1)
    say "  $1 host: $out"
    [ "$out" = "ok Variant()" ] && [ -n "$host_pid" ] &&
        grep "^$host_pid:" "$trace.plain" | grep -qiF "Loaded L\"$(dll_of "$1")\""
}

client_marshals() { # client_marshals <arch>
    tree=$(tree_of "$1")
    out=$("$tree/wine-run" "$tree/tests/side_by_side/registered_client.exe" \
        "$(windows_path "$work/client-$1.txt")" | tr -d '\r')
    say "  $1 client: $out"
    [ "$out" = ok ]
}

register() { # register <arch>
    check "$1: regsvr32 registers its DLL" "$(tree_of "$1")/wine-run" regsvr32 /s "$(dll_of "$1")"
}
unregister() {
    check "$1: regsvr32 /u unregisters its DLL" "$(tree_of "$1")/wine-run" regsvr32 /u /s "$(dll_of "$1")"
}

# Everything that <arch> needs, present and its own.
whole() { # whole <arch>
    a=$1
    check "$a: both programmatic identifiers name the class" \
        sh -c "[ \"\$1\" = \"$clsid\" ] && [ \"\$2\" = \"$clsid\" ]" - \
        "$(value "$a" "HKCR\\Brindlemoss.BinaryFile\\CLSID")" "$(value "$a" "HKCR\\Brindlemoss.BinaryFile.1\\CLSID")"
    check "$a: the application identifier's entries" \
        sh -c "[ \"\$1\" = Brindlemoss ] && [ \"\$2\" = \"$appid\" ]" - \
        "$(value "$a" "HKCR\\AppID\\$appid")" "$(named_value "$a" "HKCR\\AppID\\Brindlemoss.DLL" AppID)"
    check "$a: its view's class key names its DLL" \
        equals "$(value "$a" "HKCR\\CLSID\\$clsid\\InprocServer32")" "$(dll_of "$a")"
    check "$a: its platform's type library key names its DLL" \
        equals "$(value "$a" "HKCR\\TypeLib\\$libid\\1.0\\0\\$(platform_of "$a")")" "$(dll_of "$a")"
    check "$a: its view's interface key" has_key "$a" "HKCR\\Interface\\$iid\\ProxyStubClsid32"
    check "$a: its script host creates the object in-process from its own DLL" host_serves "$a"
    check "$a: its client calls IBinaryFile through a proxy from another apartment" client_marshals "$a"
    check "$a: no surrogate served a call" no_surrogate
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
    check "no programmatic identifier is left" sh -c "! \"\$1\" reg query 'HKCR\\Brindlemoss.BinaryFile' >/dev/null 2>&1 &&
        ! \"\$1\" reg query 'HKCR\\Brindlemoss.BinaryFile.1' >/dev/null 2>&1" - "$x64/wine-run"
    check "no application identifier entry is left" sh -c "! \"\$1\" reg query 'HKCR\\AppID\\$appid' >/dev/null 2>&1 &&
        ! \"\$1\" reg query 'HKCR\\AppID\\Brindlemoss.DLL' >/dev/null 2>&1" - "$x64/wine-run"
    check "no type library key is left" lacks_key x64 "HKCR\\TypeLib\\$libid"
}

fresh_prefix() {
    "$x64/wine-stop"
    rm -rf "$work"
    mkdir -p "$work"
}

both_registered() {
    fresh_prefix
    register x64
    register x86
    check "the type library is registered for win32 and win64" \
        sh -c "[ -n \"\$1\" ] && [ -n \"\$2\" ]" - \
        "$(value x64 "HKCR\\TypeLib\\$libid\\1.0\\0\\win32")" "$(value x64 "HKCR\\TypeLib\\$libid\\1.0\\0\\win64")"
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
"$x64/wine-stop"
# The prefix takes over a gigabyte; the traces stay for a look after a failure.
rm -rf "$BRINDLEMOSS_WINEPREFIX"
[ $status = 0 ] && say "side by side: all passed" || say "side by side: FAILED"
exit $status
