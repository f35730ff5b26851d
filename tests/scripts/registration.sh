#!/bin/sh
# Registers or unregisters the built DLL with the platform's regsvr32 in the
# build's prefix, and checks the classes root through reg query:
#
#     registration.sh register|unregister <wine-run> <dll> <class id> <library id> <platform>
#
# <platform> is the type library's platform subkey of the DLL's architecture,
# win64 or win32.
#
# Scripts bind late, through the registered type library, so it is checked
# with the class.
set -u
action=$1
wine_run=$2
dll=$3
clsid=$4
libid=$5
platform=$6
. "$(dirname "$0")/windows_path.sh"
dll_windows=$(windows_path "$dll")
status=0

# printf, not echo: the names hold backslashes, which dash's echo expands.
say() {
    printf '%s\n' "$*"
}

fail() {
    say "FAILED: $*"
    status=1
}

# The value of a key's default entry, as reg query prints it.
default_value() {
    "$wine_run" reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p'
}

case $action in
register)
    "$wine_run" regsvr32 /s "$dll_windows" || fail "regsvr32 /s $dll_windows exited with $?"
    for prog_id in Brindlemoss.BinaryFile Brindlemoss.BinaryFile.1; do
        value=$(default_value "HKCR\\$prog_id\\CLSID")
        say "HKCR\\$prog_id\\CLSID = $value"
        [ "$value" = "$clsid" ] || fail "HKCR\\$prog_id\\CLSID is not $clsid"
    done
    for key in "HKCR\\CLSID\\$clsid\\InprocServer32" "HKCR\\TypeLib\\$libid\\1.0\\0\\$platform"; do
        value=$(default_value "$key")
        say "$key = $value"
        [ "$value" = "$dll_windows" ] || fail "$key is not $dll_windows"
    done
    ;;
unregister)
    "$wine_run" regsvr32 /u /s "$dll_windows" || fail "regsvr32 /u /s $dll_windows exited with $?"
    # Not the type library: tests elsewhere register it on their own, and
    # may do so while this runs.
    for key in "HKCR\\Brindlemoss.BinaryFile" "HKCR\\Brindlemoss.BinaryFile.1" "HKCR\\CLSID\\$clsid"; do
        if "$wine_run" reg query "$key" >/dev/null 2>&1; then
            fail "$key is still there"
        else
            say "$key is gone"
        fi
    done
    ;;
*)
    fail "unknown action $action"
    ;;
esac
exit $status
