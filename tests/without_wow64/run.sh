#!/bin/sh
# The x86 DLL on a 32-bit Windows, which has one registry view and no WoW64,
# in a prefix of its own made so:
#
#     run.sh <x86 build tree> <work folder>
#
# Two copies of the same build in two folders: registering one and
# unregistering the other must remove every key, as it does where the
# registry has one view; unregistering the first afterwards must answer as
# it answers where nothing was ever registered, and leave nothing.
set -u
x86=$1
work=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/shell/driver.sh"
export BRINDLEMOSS_WINEPREFIX="$work/wineprefix"

fresh_prefix "$BRINDLEMOSS_WINEPREFIX" win32
check "the prefix is 32-bit Windows, without WoW64" \
    sh -c '[ -d "$1/drive_c/windows/system32" ] && [ ! -d "$1/drive_c/windows/syswow64" ]' - "$BRINDLEMOSS_WINEPREFIX"
for copy in A B; do
    mkdir -p "$work/$copy"
    cp "$x86/bin/Brindlemoss.dll" "$work/$copy/"
done
a=$(windows_path "$work/A/Brindlemoss.dll")
b=$(windows_path "$work/B/Brindlemoss.dll")

# Unregistering what is not registered is decided by the platform's
# unregistration of the type library: whatever it answers in a clean prefix
# is the answer once everything has gone.
status_of() { "$@"; echo $?; }
clean_answer=$(status_of run_as x86 regsvr32 /u /s "$a")
say "     regsvr32 /u of a DLL never registered exits with $clean_answer"

check "regsvr32 registers copy A" run_as x86 regsvr32 /s "$a"
check "copy A's class key names it" equals "$(key_value x86 "HKCR\\CLSID\\$clsid\\InprocServer32")" "$a"
check "regsvr32 /u of copy B succeeds" run_as x86 regsvr32 /u /s "$b"
check "after copy B's unregistration nothing of the registration is left" no_registration_left x86
check "regsvr32 /u of copy A then answers as for a DLL never registered" \
    equals "$(status_of run_as x86 regsvr32 /u /s "$a")" "$clean_answer"
check "and nothing is left" no_registration_left x86

check "regsvr32 registers copy A again" run_as x86 regsvr32 /s "$a"
check "regsvr32 /u of copy A removes it" run_as x86 regsvr32 /u /s "$a"
check "and nothing is left" no_registration_left x86

stop_wine x86
rm -rf "$BRINDLEMOSS_WINEPREFIX"
finish "without WoW64"
