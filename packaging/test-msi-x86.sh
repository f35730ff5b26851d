#!/bin/sh
# test-msi-x86.sh <dist dir> <x64 tree> <x86 tree> <work folder>
#
# Installs the release's package for 32-bit Windows as a user would, in a
# fresh 32-bit Wine prefix (one registry view, no WoW64): refused while the
# prefix says Windows XP, and the package for 64-bit Windows refused
# always; then installed into Program Files, with what Add/Remove Programs
# shows; the registry equals what regsvr32 of the zip's x86 DLL writes at
# the same path; the script host works; /x removes every file, folder and
# key.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/driver.sh"
release_test_arguments "$@"
export BRINDLEMOSS_WINEPREFIX="$work/msi-x86"
prefix=$BRINDLEMOSS_WINEPREFIX
registry_views=x86

say "== msi: $msi_x86"
fresh_prefix "$prefix" win32
msi_windows=$(windows_path "$msi_x86")
program_files="$prefix/drive_c/Program Files/Brindlemoss"
folder='C:\Program Files\Brindlemoss'
installed() { uninstall_entry x86 x86 "$version" DisplayName >/dev/null 2>&1; }
nothing_installed() { ! installed && [ ! -e "$program_files" ] && registration_empty; }

check "the prefix is 32-bit Windows, without WoW64" \
    sh -c '[ -d "$1/drive_c/windows/system32" ] && [ ! -d "$1/drive_c/windows/syswow64" ]' - "$prefix"

# What regsvr32 writes for the zip's x86 DLL where the package puts it; the
# package must write the same.
mkdir -p "$program_files"
unzip -p "$zip" x86/Brindlemoss.dll >"$program_files/Brindlemoss.dll"
run_as x86 regsvr32 /s "$folder\\Brindlemoss.dll"
registration_snapshot >"$work/regsvr32-x86.registry"
run_as x86 regsvr32 /u /s "$folder\\Brindlemoss.dll"
rm -rf "$program_files"
check "regsvr32 of the zip's x86 DLL registered it and removed it again" \
    sh -c 'grep -qi "brindlemoss.dll" "$1"' - "$work/regsvr32-x86.registry"

# The launch conditions, with their messages read from the package itself.
refused_on() { # refused_on <log name>: the install fails in LaunchConditions and leaves nothing
    run_as x86 msiexec /i "$msi_windows" /qn /l*v "C:\\$1" >/dev/null 2>&1 && return 1
    installer_log "$prefix/drive_c/$1" | launch_conditions_failed && nothing_installed
}
older_windows_refused() {
    run_as x86 winecfg -v winxp >/dev/null 2>&1
    refused_on xp.log
    status=$?
    run_as x86 winecfg -v win10 >/dev/null 2>&1
    [ $status -eq 0 ] &&
        has_launch_condition "$msi_x86" "Installed OR VersionNT >= 600" "Brindlemoss $version needs Windows Vista or later."
}
check "the package refuses Windows XP with a message, installing nothing" older_windows_refused
x64_package_refused() {
    run_as x86 msiexec /i "$(windows_path "$msi")" /qn >/dev/null 2>&1 && return 1
    nothing_installed
}
check "the package for 64-bit Windows is refused, installing nothing" x64_package_refused

check "the package installs" run_as x86 msiexec /i "$msi_windows" /qn
check "it is registered as installed" installed
check "the files are in Program Files" \
    test -f "$program_files/Brindlemoss.dll" -a -f "$program_files/THIRD-PARTY-NOTICES.txt"
check "the installed DLL is the zip's" sh -c 'unzip -p "$1" x86/Brindlemoss.dll | cmp -s - "$2"' - \
    "$zip" "$program_files/Brindlemoss.dll"
check_add_remove_programs x86 x86 "$msi_x86" "$folder\\" "$program_files"
registration_snapshot >"$work/msi-x86.registry"
# The package names the type library's help folder by its property, which
# ends in a back-slash that regsvr32 does not write: the same folder.
same_registry() {
    sed 's/\\$//' "$work/regsvr32-x86.registry" >"$work/regsvr32-x86.compared"
    sed 's/\\$//' "$work/msi-x86.registry" >"$work/msi-x86.compared"
    diff "$work/regsvr32-x86.compared" "$work/msi-x86.compared" | sed 's/^/     /'
    cmp -s "$work/regsvr32-x86.compared" "$work/msi-x86.compared"
}
check "the package writes what regsvr32 wrote" same_registry
check "the script host loads the installed DLL" roundtrip_in_host x86 "$folder" "$work/msi-x86.trace"
removed() { run_as x86 msiexec /x "$msi_windows" /qn && nothing_installed; }
check "/x removes every file, folder and key" removed

stop_wine x86
finish "msi x86"
