#!/bin/sh
# Registers or unregisters the built DLL with the platform's regsvr32 in the
# build's prefix, and checks the classes root through reg query:
#
#     registration.sh register|unregister <build tree> <x64|x86>
#
# Scripts bind late, through the registered type library, so it is checked
# with the class.
set -u
action=$1
arch=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/shell/driver.sh"
use_tree "$arch" "$2" || exit 2
dll=$(dll_of "$arch")

case $action in
register)
    check "regsvr32 /s $dll succeeds" run_as "$arch" regsvr32 /s "$dll"
    for prog_id in Brindlemoss.BinaryFile Brindlemoss.BinaryFile.1; do
        check "HKCR\\$prog_id\\CLSID is $clsid" equals "$(key_value "$arch" "HKCR\\$prog_id\\CLSID")" "$clsid"
    done
    for key in "HKCR\\CLSID\\$clsid\\InprocServer32" "HKCR\\TypeLib\\$libid\\1.0\\0\\$(platform_of "$arch")"; do
        check "$key is $dll" equals "$(key_value "$arch" "$key")" "$dll"
    done
    ;;
unregister)
    check "regsvr32 /u /s $dll succeeds" run_as "$arch" regsvr32 /u /s "$dll"
    # Not the type library: tests elsewhere register it on their own, and
    # may do so while this runs.
    for key in "HKCR\\Brindlemoss.BinaryFile" "HKCR\\Brindlemoss.BinaryFile.1" "HKCR\\CLSID\\$clsid"; do
        check "$key is gone" lacks_key "$arch" "$key"
    done
    ;;
*)
    fail "unknown action $action"
    ;;
esac
finish "$action"
