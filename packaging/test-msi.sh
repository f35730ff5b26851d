#!/bin/sh
# test-msi.sh <dist dir> <x64 tree> <x86 tree> <work folder>
#
# Installs the release's package for 64-bit Windows as a user would, in a
# fresh Wine prefix: an older package, then this one (major upgrade), then
# the older one again (refused); what Add/Remove Programs shows; the
# registry equals what the zip's regsvr32 registration wrote (<work
# folder>/zip.registry, from test-zip.sh), view by view, paths aside; the
# hosts work; the package for 32-bit Windows is refused here; /x removes
# every file, folder and key.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/driver.sh"
release_test_arguments "$@"
export BRINDLEMOSS_WINEPREFIX="$work/msi"
prefix=$BRINDLEMOSS_WINEPREFIX

say "== msi: $msi"
booted_prefix "$prefix" x64
older=$work/older.msi
# Made as make-dist.sh makes the package, from the zip's files, in the
# trees' own prefixes. Its output is shown only when it fails: the checks
# below then fail too.
mkdir -p "$work/staged"
unzip -q -o "$zip" x64/Brindlemoss.dll x86/Brindlemoss.dll THIRD-PARTY-NOTICES.txt -d "$work/staged"
if ! env -u BRINDLEMOSS_WINEPREFIX sh "$root/packaging/make-msi.sh" x64 "$x64" "$x86" "$work/staged" 0.9.0 "$older" \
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
    installer_log "$prefix/drive_c/downgrade.log" >"$work/downgrade.log"
    has_launch_condition "$older" "NOT WIX_DOWNGRADE_DETECTED" "A newer version of Brindlemoss is already installed." &&
        grep -qF "WIX_DOWNGRADE_DETECTED = {$(python3 "$root/packaging/product_code.py" "$version")}" \
            "$work/downgrade.log" &&
        launch_conditions_failed <"$work/downgrade.log" &&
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
check_add_remove_programs x64 x64 "$msi" 'C:\Program Files\Brindlemoss\' "$program_files" "$program_files_x86"
# The conditions that refuse an older or a 32-bit Windows with a message.
launch_conditions() {
    has_launch_condition "$msi" "Installed OR VersionNT >= 600" "Brindlemoss $version needs Windows Vista or later." &&
        has_launch_condition "$msi" "Installed OR VersionNT64" \
            "This package is for 64-bit Windows. On 32-bit Windows install Brindlemoss-$version-x86.msi."
}
check "the package refuses Windows before Vista and 32-bit Windows, with a message" launch_conditions
registration_snapshot 'C:\Program Files\Brindlemoss' 'C:\Program Files (x86)\Brindlemoss' >"$work/msi.registry"
same_registry() { diff "$work/zip.registry" "$work/msi.registry" | sed 's/^/     /'; cmp -s "$work/zip.registry" "$work/msi.registry"; }
check "the package writes what regsvr32 wrote, view by view" same_registry
check "the 64-bit script host loads the installed x64 DLL" \
    roundtrip_in_host x64 'C:\Program Files\Brindlemoss' "$work/msi-x64.trace"
check "the 32-bit script host loads the installed x86 DLL" \
    roundtrip_in_host x86 'C:\Program Files (x86)\Brindlemoss' "$work/msi-x86.trace"
# The package for 32-bit Windows names this one and installs nothing: the
# launch conditions failed, and its product is not registered.
x86_package_refused() {
    run_as x64 msiexec /i "$(windows_path "$msi_x86")" /qn /l*v 'C:\x86-package.log' >/dev/null 2>&1 && return 1
    has_launch_condition "$msi_x86" "Installed OR NOT VersionNT64" \
        "This package is for 32-bit Windows. On 64-bit Windows install Brindlemoss-$version-x64.msi" &&
        installer_log "$prefix/drive_c/x86-package.log" | launch_conditions_failed &&
        ! uninstall_entry x64 x86 "$version" DisplayName >/dev/null 2>&1 &&
        ! run_as x64 reg query "HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{$(python3 \
            "$root/packaging/product_code.py" "$version" x86)}" >/dev/null 2>&1
}
check "the package for 32-bit Windows is refused here, naming this one" x86_package_refused
removed() {
    run_as x64 msiexec /x "$msi_windows" /qn || return 1
    [ ! -e "$program_files" ] && [ ! -e "$program_files_x86" ] && registration_empty && ! installed "$version"
}
check "/x removes every file, folder and key" removed

stop_wine x64
finish "msi"
