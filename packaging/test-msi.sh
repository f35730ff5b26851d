#!/bin/sh
# test-msi.sh <dist dir> <x64 tree> <x86 tree> <work folder>
#
# Installs the release's package as a user would, in a fresh Wine prefix:
# an older package, then this one (major upgrade), then the older one
# again (refused); the registry equals what the zip's regsvr32
# registration wrote (<work folder>/zip.registry, from test-zip.sh), view
# by view, paths aside; the hosts work; /x removes every file, folder and
# key.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/driver.sh"
need_arguments 4 "<dist dir> <x64 tree> <x86 tree> <work folder>" $#
use_trees "$2" "$3"
work=$4
release_in "$1"
export BRINDLEMOSS_WINEPREFIX="$work/msi"
prefix=$BRINDLEMOSS_WINEPREFIX

say "== msi: $msi"
booted_prefix "$prefix" x64
older=$work/older.msi
# Made as make-dist.sh makes the package, in the trees' own prefixes. Its
# output is shown only when it fails: the checks below then fail too.
if ! env -u BRINDLEMOSS_WINEPREFIX sh "$root/packaging/make-msi.sh" "$x64" "$x86" 0.9.0 "$older" \
    >"$work/older.log" 2>&1; then
    say "     making the older package failed:"
    sed 's/^/     /' "$work/older.log"
fi
msi_windows=$(windows_path "$msi")
older_windows=$(windows_path "$older")
installed() { # installed <version>
    run_as x64 reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{$(python3 \
        "$root/packaging/product_code.py" "$1")}" >/dev/null 2>&1
}
program_files="$prefix/drive_c/Program Files/Brindlemoss"
program_files_x86="$prefix/drive_c/Program Files (x86)/Brindlemoss"

check "an older package installs" run_as x64 msiexec /i "$older_windows" /qn
check "the older version is registered as installed" installed 0.9.0
check "this package upgrades it" run_as x64 msiexec /i "$msi_windows" /qn
upgraded() { installed "$version" && ! installed 0.9.0; }
check "only the new version is installed after the upgrade" upgraded
# Wine's installer logs no text of a failed launch condition in quiet mode,
# so the message is checked where it lives, in the older package's
# LaunchCondition table under the downgrade condition, and the refusal in
# the log: the downgrade found the new product and the launch conditions
# failed.
downgrade_refused() {
    run_as x64 msiexec /i "$older_windows" /qn /l*v 'C:\downgrade.log' >/dev/null 2>&1 && return 1
    iconv -f utf-16le -t utf-8 "$prefix/drive_c/downgrade.log" 2>/dev/null | tr -d '\r' >"$work/downgrade.log" &&
        grep -q 'Logging started' "$work/downgrade.log" ||
        tr -d '\r\000' <"$prefix/drive_c/downgrade.log" >"$work/downgrade.log"
    msiinfo export "$older" LaunchCondition | tr -d '\r' |
        grep -qF "$(printf 'NOT WIX_DOWNGRADE_DETECTED\tA newer version of Brindlemoss is already installed.')" &&
        grep -qF "WIX_DOWNGRADE_DETECTED = {$(python3 "$root/packaging/product_code.py" "$version")}" \
            "$work/downgrade.log" &&
        grep -q 'Action ended .*LaunchConditions\. Return value 0\.' "$work/downgrade.log" &&
        upgraded
}
check "the older package is refused with the message, leaving the new one" downgrade_refused
check "the files are in Program Files and Program Files (x86)" \
    test -f "$program_files/Brindlemoss.dll" -a -f "$program_files_x86/Brindlemoss.dll"
same_dlls() {
    unzip -p "$zip" x64/Brindlemoss.dll | cmp -s - "$program_files/Brindlemoss.dll" &&
        unzip -p "$zip" x86/Brindlemoss.dll | cmp -s - "$program_files_x86/Brindlemoss.dll"
}
check "the installed DLLs are the zip's" same_dlls
check "the notices are installed beside each DLL" \
    test -f "$program_files/THIRD-PARTY-NOTICES.txt" -a -f "$program_files_x86/THIRD-PARTY-NOTICES.txt"
# What Add/Remove Programs shows, and the conditions that refuse an older or
# a 32-bit Windows with a message.
uninstall_entry() { # uninstall_entry <value name>
    run_as x64 reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{$(python3 \
        "$root/packaging/product_code.py" "$version")}" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z]* *//p"
}
check "Add/Remove Programs offers no Modify" equals "$(uninstall_entry NoModify)" 0x1
check "Add/Remove Programs shows the package's comments" sh -c '[ -n "$1" ]' - "$(uninstall_entry Comments)"
launch_conditions() {
    conditions=$(msiinfo export "$msi" LaunchCondition | tr -d '\r')
    printf '%s\n' "$conditions" | grep -qF "$(printf 'Installed OR VersionNT >= 600\tBrindlemoss %s needs Windows Vista or later.' "$version")" &&
        printf '%s\n' "$conditions" | grep -qF "$(printf 'Installed OR VersionNT64\tThis package is for 64-bit Windows.')"
}
check "the package refuses Windows before Vista and 32-bit Windows, with a message" launch_conditions
registration_snapshot 'C:\Program Files\Brindlemoss' 'C:\Program Files (x86)\Brindlemoss' >"$work/msi.registry"
same_registry() { diff "$work/zip.registry" "$work/msi.registry" | sed 's/^/     /'; cmp -s "$work/zip.registry" "$work/msi.registry"; }
check "the package writes what regsvr32 wrote, view by view" same_registry
check "the 64-bit script host loads the installed x64 DLL" \
    roundtrip_in_host x64 'C:\Program Files\Brindlemoss' "$work/msi-x64.trace"
check "the 32-bit script host loads the installed x86 DLL" \
    roundtrip_in_host x86 'C:\Program Files (x86)\Brindlemoss' "$work/msi-x86.trace"
removed() {
    run_as x64 msiexec /x "$msi_windows" /qn || return 1
    [ ! -e "$program_files" ] && [ ! -e "$program_files_x86" ] && registration_empty && ! installed "$version"
}
check "/x removes every file, folder and key" removed

stop_wine x64
finish "msi"
