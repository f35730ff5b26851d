# Sourced by test-install-scripts.sh: a run of a script from the folder
# $special, what it printed and the registration it leaves. Defines; runs
# nothing.

class_key="HKCR\\CLSID\\$clsid\\InprocServer32"
# run_script <install|uninstall> <standard input> [<argument>]: sets
# $output (without carriage returns) and $status.
run_script() {
    output=$(run_as x64 "$special\\$1.cmd" ${3:+"$3"} <"$2" 2>&1)
    status=$?
    output=$(printf '%s\n' "$output" | tr -d '\r')
}
has() { printf '%s\n' "$output" | grep -qF -- "$1"; }
# A line of the output, read after the question's prompt if it follows one.
has_line() { printf '%s\n' "$output" | sed 's/^.* \[Y\/N\] //' | grep -qxF -- "$1"; }
registered_from_special() {
    equals "$(key_value x64 "$class_key")" "$special\\x64\\Brindlemoss.dll" &&
        equals "$(key_value x86 "$class_key")" "$special\\x86\\Brindlemoss.dll"
}
registered() { has_key x64 "$class_key" && has_key x86 "$class_key"; }
# A script run that should succeed, its lines shown.
script_succeeds() { # script_succeeds <install|uninstall>
    run_script "$1" /dev/null
    printf '%s\n' "$output" | sed 's/^/     /'
    [ $status -eq 0 ]
}

# run_with <install|uninstall> <argument...>: as run_script, the keyboard
# silent, with any arguments.
run_with() {
    _script=$1
    shift
    output=$(run_as x64 "$special\\$_script.cmd" "$@" </dev/null 2>&1)
    status=$?
    output=$(printf '%s\n' "$output" | tr -d '\r')
}
# The registration of both views and of the current user's classes.
both_snapshots() {
    registration_snapshot
    for _view in x64 x86; do
        say "== user $_view"
        run_as "$_view" reg query "HKCU\\Software\\Classes\\CLSID\\$clsid" /s 2>/dev/null | tr -d '\r' | sed '/^$/d'
    done
}
