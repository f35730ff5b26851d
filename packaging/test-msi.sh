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
unzip -q -o "$zip" x64/Brindlemoss.dll x86/Brindlemoss.dll THIRD-PARTY-NOTICES.txt README.txt 'docs/*' -d "$work/staged"
# It carries the three Add/Remove Programs links that the release, made
# without them, must not show.
publisher_url=https://publisher.example/brindlemoss
help_url=https://publisher.example/brindlemoss/help
update_url=https://publisher.example/brindlemoss/releases
if ! env -u BRINDLEMOSS_WINEPREFIX BRINDLEMOSS_PUBLISHER_URL=$publisher_url BRINDLEMOSS_HELP_URL=$help_url \
    BRINDLEMOSS_UPDATE_URL=$update_url sh "$root/packaging/make-msi.sh" x64 "$x64" "$x86" "$work/staged" 0.9.0 "$older" \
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
links_shown() { # links_shown <version> <about> <help> <update>: empty means none
    for _link in "URLInfoAbout $2" "HelpLink $3" "URLUpdateInfo $4"; do
        _found=$(uninstall_entry x64 x64 "$1" "${_link%% *}")
        equals "$_found" "${_link#* }" || return 1
    done
}
check "Add/Remove Programs shows the links that the build was given" \
    links_shown 0.9.0 "$publisher_url" "$help_url" "$update_url"
check "this package upgrades it" run_as x64 msiexec /i "$msi_windows" /qn
check "Add/Remove Programs shows no link that the build was not given" links_shown "$version" "" "" ""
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
# The package names the type library's help folder by its property, which
# ends in a back-slash that regsvr32 does not write: the same folder.
without_closing_backslash() { sed 's/\\$//' "$1"; }
same_registry() {
    without_closing_backslash "$work/zip.registry" >"$work/zip.compared"
    without_closing_backslash "$work/msi.registry" >"$work/msi.compared"
    diff "$work/zip.compared" "$work/msi.compared" | sed 's/^/     /'
    cmp -s "$work/zip.compared" "$work/msi.compared"
}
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

# An administrator's folder, named by the public property: the x64 DLL goes
# there (the x86 one, not named, to its usual folder), is registered there,
# and the removal, told nothing, finds it again.
chosen="$work/drive-d/Tools/Brindlemoss"
mkdir -p "$work/drive-d"
ln -sfn "$work/drive-d" "$prefix/dosdevices/d:"
check "INSTALLFOLDER=D:\\Tools\\Brindlemoss installs there" \
    run_as x64 msiexec /i "$msi_windows" 'INSTALLFOLDER=D:\Tools\Brindlemoss' /qn
check "the x64 DLL is in the chosen folder, the x86 one in Program Files (x86)" \
    test -f "$chosen/Brindlemoss.dll" -a -f "$program_files_x86/Brindlemoss.dll" -a ! -e "$program_files"
check "Add/Remove Programs shows the chosen folder" \
    equals "$(uninstall_entry x64 x64 "$version" InstallLocation)" 'D:\Tools\Brindlemoss\'
check "the 64-bit script host loads the DLL from the chosen folder" \
    roundtrip_in_host x64 'D:\Tools\Brindlemoss' "$work/msi-chosen.trace"
removed_from_chosen() {
    run_as x64 msiexec /x "$msi_windows" /qn || return 1
    [ ! -e "$chosen" ] && [ ! -e "$program_files_x86" ] && registration_empty && ! installed "$version" &&
        ! has_key x64 'HKLM\Software\Brindlemoss'
}
check "/x, told nothing, removes the chosen folder and every key" removed_from_chosen

# Short names: Wine's installer keeps the long ones, so this shows only that
# the install works; that every name has a valid short form is a rule of
# test-msi-rules.sh.
check "SHORTFILENAMES=1 installs" run_as x64 msiexec /i "$msi_windows" SHORTFILENAMES=1 /qn
check "after SHORTFILENAMES=1 the 64-bit script host loads the x64 DLL" \
    roundtrip_in_host x64 'C:\Program Files\Brindlemoss' "$work/msi-short-x64.trace"
check "after SHORTFILENAMES=1 the 32-bit script host loads the x86 DLL" \
    roundtrip_in_host x86 'C:\Program Files (x86)\Brindlemoss' "$work/msi-short-x86.trace"
check "/x removes it again" removed

stop_wine x64
finish "msi"
