# Sourced by test-install-scripts.sh: how a script tells that it was
# double-clicked, and what that changes: it waits for a key once its work
# is done; from a prompt or a program it never does.

unregistered() { lacks_key x64 "HKCR\\CLSID\\$clsid"; }
check "double-clicked, install.cmd waits for a key once it has registered" \
    waits_for_key install has_key x86 "$class_key"
check "double-clicked, uninstall.cmd waits for a key once it has unregistered" \
    waits_for_key uninstall unregistered

for script in install uninstall; do
    check "from a prompt (BRINDLEMOSS_DOUBLE_CLICK=0), $script.cmd never waits" never_waits $script 0
    check "started by a program (Wine's cmd has no CMDCMDLINE), $script.cmd never waits" never_waits $script
done

# How a script tells that Explorer started it. Wine's cmd lacks CMDCMDLINE;
# a variable of that name stands in for it, as on Windows, where one hides
# cmd's own. Taking itself as double-clicked, the refused script asks (an
# empty input says no) and waits; otherwise it does neither.
double_clicked_by() { # double_clicked_by <yes|no> <command line>
    output=$(CMDCMDLINE=$2 BRINDLEMOSS_ELEVATION_CHECK="cmd /c exit 2" run_as x64 "$special\\install.cmd" </dev/null 2>&1)
    status=$?
    output=$(printf '%s\n' "$output" | tr -d '\r')
    [ $status -eq 5 ] || return 1
    if [ "$1" = yes ]; then
        has "Restart install.cmd elevated now?" && has "Press any key"
    else
        ! has "Restart install.cmd" && ! has "Press any key"
    fi
}
while IFS='|' read -r expected what line; do
    check "install.cmd started with $what: double-clicked, $expected" double_clicked_by "$expected" "$line"
done <<EOF
yes|Explorer's command line|C:\\windows\\system32\\cmd.exe /c ""$special\\install.cmd" "
yes|Explorer's, in other letter cases|C:\\WINDOWS\\System32\\CMD.EXE /C ""$(printf '%s' "$special" | tr '[:lower:]' '[:upper:]')\\INSTALL.CMD" "
no|a prompt's|"C:\\windows\\system32\\cmd.exe" 
no|a program's, naming it relatively|cmd /c install.cmd
no|a program's, with an argument|C:\\windows\\system32\\cmd.exe /c ""$special\\install.cmd" /q"
no|Explorer's, of uninstall.cmd|C:\\windows\\system32\\cmd.exe /c ""$special\\uninstall.cmd" "
EOF
