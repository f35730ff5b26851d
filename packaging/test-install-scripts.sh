#!/bin/sh
# test-install-scripts.sh <x64 tree> <x86 tree> <unpacked zip folder> <work folder>
#
# install.cmd and uninstall.cmd as users start them, in the Wine prefix
# that BRINDLEMOSS_WINEPREFIX names (test-zip.sh's, where the zip is
# unpacked in <unpacked zip folder>, nothing registered): from a copy in a
# folder named with ^ ! & ( ) they register and unregister there;
# double-clicked they wait for a key and offer to restart elevated, from a
# prompt they do neither; a broken DLL of one architecture leaves the
# registration as it was before the run.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/driver.sh"
need_arguments 4 "<x64 tree> <x86 tree> <unpacked zip folder> <work folder>" $#
use_trees "$1" "$2"
folder=$3
work=$4

# The scripts and DLLs again, in a folder whose name holds what batch files
# trip over: ^ ! & ( ) and spaces. A % cannot be tried: Wine's cmd drops it
# from a script's own path (%0), so under Wine such a script does not find
# itself. The scripts are started directly (Wine then runs them through cmd,
# as Windows does): cmd /c "<path>" would hand the & to cmd's parser.
# Every run's standard input is a file or a pipe of the test's own, so that
# nothing can wait on a terminal.
special="C:\\Brindlemoss ^!&() test"
special_unix="$BRINDLEMOSS_WINEPREFIX/drive_c/Brindlemoss ^!&() test"
mkdir -p "$special_unix/x64" "$special_unix/x86"
cp "$folder/install.cmd" "$folder/uninstall.cmd" "$special_unix/"
for architecture in x64 x86; do
    cp "$folder/$architecture/Brindlemoss.dll" "$special_unix/$architecture/"
done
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

installs_special() { script_succeeds install && registered_from_special; }
uninstalls_special() { script_succeeds uninstall && registration_empty; }
check "install.cmd registers both DLLs from a folder named with ^ ! & ( )" installs_special
check "the 64-bit script host loads that folder's x64\\Brindlemoss.dll and writes and reads" \
    roundtrip_in_host x64 "$special\\x64" "$work/special-x64.trace"
check "the 32-bit script host loads that folder's x86\\Brindlemoss.dll and writes and reads" \
    roundtrip_in_host x86 "$special\\x86" "$work/special-x86.trace"
check "uninstall.cmd removes every key from that folder" uninstalls_special

# A keyboard: standard input is a pipe that stays open and gives nothing
# until `press` writes to it. The script runs in the background, its output
# and then "exit <status>" going to $work/keyboard.out.
keyboard=$work/keyboard
at_keyboard() { # at_keyboard <install|uninstall>
    rm -f "$keyboard" && mkfifo "$keyboard"
    { run_as x64 "$special\\$1.cmd" <"$keyboard" >"$work/keyboard.out" 2>&1
      printf '\nexit %s\n' $? >>"$work/keyboard.out"; } &
    keyboard_user=$!
    exec 3>"$keyboard"
}
press() { printf '%s' "$1" >&3; }
# Closing the pipe ends any read, so nothing outlives the check.
leave_keyboard() {
    exec 3>&-
    wait "$keyboard_user"
    output=$(tr -d '\r' <"$work/keyboard.out")
}
# True when <command...> becomes true within <seconds>, tried again every
# tenth of a second.
within() { # within <seconds> <command...>
    _until=$(($(date +%s) + $1))
    shift
    until "$@"; do
        [ "$(date +%s)" -lt $_until ] || return 1
        sleep 0.1
    done
}
keyboard_left() { ! kill -0 "$keyboard_user" 2>/dev/null; }

# Double-clicked, a script's work ends in a wait for a key: 2 s after the
# registry shows its last step done it is still there; a key ends it.
waits_for_key() { # waits_for_key <install|uninstall> <command that is true once its work is done...>
    _script=$1
    shift
    BRINDLEMOSS_DOUBLE_CLICK=1 at_keyboard "$_script"
    within 60 "$@" && ! within 3 keyboard_left
    _waited=$?
    press k
    within 30 keyboard_left
    _ended=$?
    leave_keyboard
    [ $_waited -eq 0 ] || say "     it did not wait; it printed: $output"
    [ $_waited -eq 0 ] && [ $_ended -eq 0 ] && has "Press any key" && has_line "exit 0"
}
unregistered() { lacks_key x64 "HKCR\\CLSID\\$clsid"; }
check "double-clicked, install.cmd waits for a key once it has registered" \
    waits_for_key install has_key x86 "$class_key"
check "double-clicked, uninstall.cmd waits for a key once it has unregistered" \
    waits_for_key uninstall unregistered
# From a prompt, or as a program starts it (under Wine that is how it looks
# unless told otherwise), it ends by itself with the keyboard silent.
never_waits() { # never_waits <install|uninstall> [<BRINDLEMOSS_DOUBLE_CLICK>]
    if [ -n "${2:-}" ]; then
        BRINDLEMOSS_DOUBLE_CLICK=$2 at_keyboard "$1"
    else
        at_keyboard "$1"
    fi
    within 60 keyboard_left
    _ended=$?
    leave_keyboard
    [ $_ended -eq 0 ] && ! has "Press any key" && has_line "exit 0"
}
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

# Refused (the check staged to fail), each script says how to get
# elevation; double-clicked it asks whether to restart elevated, through a
# command that BRINDLEMOSS_ELEVATE stands in for here, which shows what it
# was given. The answers come from standard input.
printf 'y\r\n' >"$work/answer-yes"
printf 'n\r\n' >"$work/answer-no"
: >"$work/answer-none"
# refused_and_offered <script> <BRINDLEMOSS_DOUBLE_CLICK> <argument> <answer> <asks> <restarts> <waits>
refused_and_offered() {
    if [ "$1" = install ]; then untouched=registration_empty; else untouched=registered; fi
    if [ -n "$2" ]; then
        BRINDLEMOSS_DOUBLE_CLICK=$2 BRINDLEMOSS_ELEVATION_CHECK="cmd /c exit 2" BRINDLEMOSS_ELEVATE="cmd /c echo restart:" \
            run_script "$1" "$work/answer-$4" $3
    else
        BRINDLEMOSS_ELEVATION_CHECK="cmd /c exit 2" BRINDLEMOSS_ELEVATE="cmd /c echo restart:" \
            run_script "$1" "$work/answer-$4" $3
    fi
    _found=$( { has "Restart $1.cmd elevated now?" && echo yes || echo no
                has "restart:" && echo yes || echo no
                has "Press any key" && echo yes || echo no; } | tr '\n' ' ')
    [ $status -eq 5 ] && has "Run as administrator" && has_line "    \"$special\\$1.cmd\"" &&
        equals "$_found" "$5 $6 $7 " &&
        { [ "$6" = no ] || has_line "restart: \"$special\\$1.cmd\" /elevated"; } &&
        { [ -z "$3" ] || has "$1.cmd: it was restarted to be elevated, and is not."; } &&
        $untouched
}
for script in install uninstall; do
    if [ $script = uninstall ]; then script_succeeds install >/dev/null; fi
    while IFS='|' read -r what mode argument answer asks restarts waits; do
        check "refused, $script.cmd $what" \
            refused_and_offered $script "$mode" "$argument" "$answer" "$asks" "$restarts" "$waits"
    done <<EOF
from a prompt asks nothing, with a yes waiting|0||yes|no|no|no
double-clicked asks; no: not restarted|1||no|yes|no|yes
double-clicked asks; no answer: not restarted|1||none|yes|no|yes
double-clicked asks; yes: restarts itself elevated with its path|1||yes|yes|yes|yes
as the restart itself asks no more||/elevated|yes|no|no|yes
EOF
done
script_succeeds uninstall >/dev/null

# The restart itself, as far as Wine goes: it does not elevate, and runs
# the restart in the same prefix and environment. A check that refuses only
# its first run (elevation given in the restarted window) lets the restart
# do the work, which shows that the command line reached cmd whole.
mkdir -p "$BRINDLEMOSS_WINEPREFIX/drive_c/elevation"
printf '@if exist "%%~dp0granted" exit /b 0\r\n@echo.>"%%~dp0granted"\r\n@exit /b 1\r\n' \
    >"$BRINDLEMOSS_WINEPREFIX/drive_c/elevation/first-refused.cmd"
restarted_does() { # restarted_does <install|uninstall> <command that is true once the restart is done...>
    _script=$1
    shift
    rm -f "$BRINDLEMOSS_WINEPREFIX/drive_c/elevation/granted"
    BRINDLEMOSS_DOUBLE_CLICK=1 BRINDLEMOSS_ELEVATION_CHECK="cmd /c C:\\elevation\\first-refused.cmd" \
        run_script "$_script" "$work/answer-yes"
    [ $status -eq 5 ] && has "$_script.cmd: started again in a new window" && { within 60 "$@" >/dev/null || "$@"; }
}
check "double-clicked and refused, install.cmd's restart registers from that folder" \
    restarted_does install registered_from_special
check "double-clicked and refused, uninstall.cmd's restart removes every key" \
    restarted_does uninstall registration_empty

# A broken DLL of one architecture: the run fails (1) and leaves each view
# as it found it, undoing what it did to the other one and saying so.
broken_run() { # broken_run <install|uninstall> <registered first: yes|no> <x64|x86> <missing|damaged> <says>
    script_succeeds "$(if [ "$2" = yes ]; then echo install; else echo uninstall; fi)" >/dev/null
    registration_snapshot >"$work/before.registry"
    cp "$special_unix/$3/Brindlemoss.dll" "$work/Brindlemoss.dll"
    if [ "$4" = missing ]; then rm "$special_unix/$3/Brindlemoss.dll"; else printf 'not a DLL' >"$special_unix/$3/Brindlemoss.dll"; fi
    run_script "$1" /dev/null
    cp "$work/Brindlemoss.dll" "$special_unix/$3/Brindlemoss.dll"
    printf '%s\n' "$output" | sed 's/^/     /'
    registration_snapshot >"$work/after.registry"
    [ $status -eq 1 ] && has_line "$5" && cmp -s "$work/before.registry" "$work/after.registry" || {
        diff "$work/before.registry" "$work/after.registry" | sed 's/^/     /'
        return 1
    }
}
while IFS='|' read -r script first architecture how says; do
    check "$script.cmd with the $architecture DLL $how, registered before: $first; says \"$says\"" \
        broken_run "$script" "$first" "$architecture" "$how" "$says"
done <<EOF
install|no|x86|missing|x64: registration undone
install|no|x86|damaged|x64: registration undone
install|yes|x86|damaged|x64: was registered before this run, left registered
install|no|x64|damaged|x86: not tried
uninstall|yes|x64|missing|x86: registered again, as before this run
uninstall|yes|x64|damaged|x86: registered again, as before this run
uninstall|yes|x86|damaged|x64: not tried
EOF
check "after them, uninstall.cmd removes every key from that folder" uninstalls_special

stop_wine x64
finish "install scripts"
