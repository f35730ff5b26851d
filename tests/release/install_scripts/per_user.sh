# Sourced by test-install-scripts.sh: /user, the current user's
# registration, beside the machine's and never with it.

# For the current user: /user writes the class in each architecture's view
# of HKEY_CURRENT_USER\Software\Classes (as each architecture's reg sees
# it) and nothing in the machine's classes. Wine's COM does not read the
# user's classes, so no host is tried here; the keys are. Windows keeps a
# 32-bit view of the user's CLSID key; Wine 8 has one key for both, so
# there the x86 registration, made last, names its DLL in both views, and
# removing x86 removes x64's too: a failure of x64 after x86 was removed
# cannot be staged here.
user_key="HKCU\\Software\\Classes\\CLSID\\$clsid\\InprocServer32"
user_registered() {
    equals "$(key_value x64 "$user_key")" "$special\\x86\\Brindlemoss.dll" &&
        equals "$(key_value x86 "$user_key")" "$special\\x86\\Brindlemoss.dll" && no_machine_class
}
# Wine's RegisterTypeLibForUser writes the machine's TypeLib and Interface
# keys (Windows writes the user's), so only the class's and its names' are
# looked for in the machine's classes.
no_machine_class() {
    for _view in x64 x86; do
        lacks_key $_view "HKLM\\Software\\Classes\\CLSID\\$clsid" "HKLM\\Software\\Classes\\Brindlemoss.BinaryFile" \
            "HKLM\\Software\\Classes\\Brindlemoss.BinaryFile.1" || return 1
    done
}
user_empty() { lacks_key x64 "$user_key" && lacks_key x86 "$user_key"; }
user_installs() {
    run_with install /user
    printf '%s\n' "$output" | sed 's/^/     /'
    [ $status -eq 0 ] && has "registered for the current user" && user_registered
}
check "install.cmd /user registers both DLLs for the current user alone" user_installs
check "install.cmd /user again succeeds" user_installs
# Either form is refused while the other is there, before it does anything.
refused_beside() { # refused_beside <argument of the refused run> <says>
    both_snapshots >"$work/before.registry"
    run_with install ${1:+"$1"}
    both_snapshots >"$work/after.registry"
    printf '%s\n' "$output" | sed 's/^/     /'
    [ $status -eq 1 ] && has "$2" && cmp -s "$work/before.registry" "$work/after.registry"
}
check "while registered for the user, install.cmd is refused and says why" \
    refused_beside "" "Windows would prefer the current user's registration to the machine's"
user_uninstalls() {
    run_with uninstall /user
    printf '%s\n' "$output" | sed 's/^/     /'
    [ $status -eq 0 ] && has "no longer registered for the current user" && user_empty
}
check "uninstall.cmd /user removes the user's registration" user_uninstalls
check "uninstall.cmd /user again succeeds" user_uninstalls
script_succeeds install >/dev/null
check "while registered for the machine, install.cmd /user is refused and says why" \
    refused_beside /user "this machine registers Brindlemoss for every user"
machine_kept() {
    registration_snapshot >"$work/before.registry"
    run_with uninstall /user
    registration_snapshot >"$work/after.registry"
    [ $status -eq 0 ] && has "x64: not registered for the current user" && registered_from_special &&
        cmp -s "$work/before.registry" "$work/after.registry"
}
check "uninstall.cmd /user leaves the machine's registration" machine_kept
script_succeeds uninstall >/dev/null
# All or nothing, as the machine's form: a broken x86 DLL takes back the
# x64 registration; a broken x64 one stops the run before x86.
user_broken() { # user_broken <install|uninstall> <x64|x86> <says>
    if [ "$1" = uninstall ]; then run_with install /user; fi
    both_snapshots >"$work/before.registry"
    cp "$special_unix/$2/Brindlemoss.dll" "$work/Brindlemoss.dll"
    printf 'not a DLL' >"$special_unix/$2/Brindlemoss.dll"
    run_with "$1" /user
    cp "$work/Brindlemoss.dll" "$special_unix/$2/Brindlemoss.dll"
    both_snapshots >"$work/after.registry"
    printf '%s\n' "$output" | sed 's/^/     /'
    [ $status -eq 1 ] && has_line "$3" && cmp -s "$work/before.registry" "$work/after.registry" || {
        diff "$work/before.registry" "$work/after.registry" | sed 's/^/     /'
        return 1
    }
}
check "install.cmd /user with a damaged x86 DLL undoes x64" user_broken install x86 "x64: registration undone"
check "install.cmd /user with a damaged x64 DLL tries no x86" user_broken install x64 "x86: not tried"
run_with uninstall /user
keyboard_argument=/user
check "double-clicked, install.cmd /user waits for a key once it has registered" \
    waits_for_key install has_key x86 "$user_key"
keyboard_argument=
run_with uninstall /user
check "and nothing of the user's is left" user_empty
