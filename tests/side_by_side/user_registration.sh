# Sourced by run.sh: registration for the current user of each
# architecture (regsvr32 /n /i:user and /u /n /i:user).
#
# What Wine does differently, and how each check meets it:
# - Windows lays the user's classes over the machine's for the user's
#   unelevated processes; Wine's COM reads the machine's alone, so a class
#   registered for the user cannot be activated here. The proof that the
#   user's keys are complete is therefore theirs copied into a fresh
#   prefix's machine classes, with nothing else registered there.
# - Windows registers the type library for the user; Wine's per-user call
#   writes the machine's TypeLib and Interface keys. The copy takes those
#   keys from the user's classes on Windows and from the machine's here.
# - Windows keeps a 32-bit view of the user's CLSID and Interface keys;
#   Wine has one, so each architecture is registered and copied alone.

type_library_keys="TypeLib\\$libid Interface\\$iid"
script_keys=$(for key in $registration_keys; do
    case " $type_library_keys " in *" $key "*) ;; *) printf '%s ' "$key" ;; esac
done)

# The user's classes as reg of <arch> sees them, our keys only.
user_snapshot() { # user_snapshot <arch>
    for _key in $script_keys $type_library_keys; do
        run_as "$1" reg query "HKCU\\Software\\Classes\\$_key" /s 2>/dev/null | tr -d '\r' | sed -e '/^$/d' -e '/^reg: /d'
    done
}

# Exports <key> below <from> to a .reg file whose keys are below the
# machine's classes instead, and imports it with reg of <arch> in the
# prefix <to>.
copy_key() { # copy_key <arch> <from> <key> <to prefix>
    _file="$work/copied-$1.reg"
    run_as "$1" reg export "$2\\$3" "$(windows_path "$_file")" /y >/dev/null 2>&1 || return 0
    iconv -f UTF-16 -t UTF-8 "$_file" |
        sed "s|^\\[$(sed_literal "$2")|[HKEY_LOCAL_MACHINE\\\\Software\\\\Classes|I" |
        iconv -f UTF-8 -t UTF-16 >"$_file.copy"
    (BRINDLEMOSS_WINEPREFIX=$4 && run_as "$1" reg import "$(windows_path "$_file.copy")" >/dev/null 2>&1)
}

user_classes_unchanged() { user_snapshot "$1" | cmp -s - "$2"; } # user_classes_unchanged <arch> <snapshot>
nothing_of_ours_for_user() { [ -z "$(user_snapshot "$1")" ]; }
refused() { ! "$@"; }
# None of the scripts' keys in the machine's classes of <arch>'s view.
no_script_key() { # no_script_key <arch>
    for _key in $script_keys; do lacks_key "$1" "HKCR\\$_key" || return 1; done
}

user_registration_of() { # user_registration_of <arch>
    a=$1
    say "== $a registered for the user"
    fresh_prefix "$BRINDLEMOSS_WINEPREFIX"
    check "$a: regsvr32 /n /i:user registers its DLL" run_as "$a" regsvr32 /s /n /i:user "$(dll_of "$a")"
    check "$a: the user's class key names its DLL" \
        equals "$(key_value "$a" "HKCU\\Software\\Classes\\CLSID\\$clsid\\InprocServer32")" "$(dll_of "$a")"
    check "$a: both programmatic identifiers name the class in the user's classes" \
        equals "$(key_value "$a" "HKCU\\Software\\Classes\\Brindlemoss.BinaryFile\\CLSID") $(key_value "$a" \
            "HKCU\\Software\\Classes\\Brindlemoss.BinaryFile.1\\CLSID")" "$clsid $clsid"
    check "$a: nothing of the scripts in the machine's classes, 64-bit view" no_script_key x64
    check "$a: ... nor in the 32-bit view" no_script_key x86
    user_snapshot "$a" >"$work/user-$a.txt"
    say "  $a: the user's classes, our keys: $(grep -c . "$work/user-$a.txt") lines in $work/user-$a.txt"
    for line in machine /user "" users; do
        check "$a: the command line '$line' is refused" refused run_as "$a" regsvr32 /s /n "/i:$line" "$(dll_of "$a")"
        check "$a: ... and touches nothing" user_classes_unchanged "$a" "$work/user-$a.txt"
    done

    # The copy: the scripts' keys from the user's classes, the type
    # library's from where Wine put them (see the top of this file).
    copy=$work/copy-prefix
    fresh_prefix "$copy"
    for key in $script_keys; do copy_key "$a" "HKEY_CURRENT_USER\\Software\\Classes" "$key" "$copy"; done
    for key in $type_library_keys; do copy_key "$a" "HKEY_LOCAL_MACHINE\\Software\\Classes" "$key" "$copy"; done
    registered=$BRINDLEMOSS_WINEPREFIX
    BRINDLEMOSS_WINEPREFIX=$copy
    check "$a: the copied keys serve its script host in-process, late bound" host_serves "$a"
    check "$a: ... and its client, early bound and through a proxy" client_marshals "$a"
    check "$a: no surrogate served a call" no_surrogate "$copy"
    stop_wine "$a"
    BRINDLEMOSS_WINEPREFIX=$registered
    rm -rf "$copy"

    check "$a: regsvr32 /u /n /i:user removes it" run_as "$a" regsvr32 /s /u /n /i:user "$(dll_of "$a")"
    check "$a: nothing of ours is left in the user's classes" nothing_of_ours_for_user "$a"
    # Its result is the platform's, for a type library not registered.
    run_as "$a" regsvr32 /s /u /n /i:user "$(dll_of "$a")"
    check "$a: removing again leaves nothing behind" nothing_of_ours_for_user "$a"
    check "$a: nothing of the scripts in the machine's classes" no_script_key x64
}
