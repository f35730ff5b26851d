# Sourced by test-install-scripts.sh: the upgrade order, the new folder's
# install.cmd and then the old folder's uninstall.cmd.

# The upgrade: the new folder's install.cmd, then the old folder's
# uninstall.cmd, which leaves the new registration and says whose it is.
newer="C:\\Brindlemoss newer"
newer_unix="$BRINDLEMOSS_WINEPREFIX/drive_c/Brindlemoss newer"
rm -rf "$newer_unix" && cp -a "$special_unix" "$newer_unix"
registered_from_newer() {
    equals "$(key_value x64 "$class_key")" "$newer\\x64\\Brindlemoss.dll" &&
        equals "$(key_value x86 "$class_key")" "$newer\\x86\\Brindlemoss.dll"
}
upgraded() {
    script_succeeds install >/dev/null &&
        output=$(run_as x64 cmd /c "$newer\\install.cmd" </dev/null 2>&1) && registered_from_newer &&
        script_succeeds uninstall && registered_from_newer &&
        has_line "x86: left registered for every user: the registered DLL is the one in \"$newer\\x86\\\"" &&
        has_line "x64: left registered for every user: the registered DLL is the one in \"$newer\\x64\\\"" &&
        has "another folder's registration stays"
}
check "install the new folder, uninstall the old one: the new stays registered" upgraded
check "the 64-bit script host still loads the new folder's x64\\Brindlemoss.dll" \
    roundtrip_in_host x64 "$newer\\x64" "$work/newer-x64.trace"
newer_uninstalls() { output=$(run_as x64 cmd /c "$newer\\uninstall.cmd" </dev/null 2>&1) && registration_empty; }
check "the new folder's uninstall.cmd then removes every key" newer_uninstalls
rm -rf "$newer_unix"
