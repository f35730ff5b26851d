#!/bin/sh
# test-install-scripts.sh <x64 tree> <x86 tree> <unpacked zip folder> <work folder>
#
# install.cmd and uninstall.cmd as users start them, in the Wine prefix
# that BRINDLEMOSS_WINEPREFIX names (test-zip.sh's, where the zip is
# unpacked in <unpacked zip folder>, nothing registered): from a copy in a
# folder named with ^ ! & ( ) they register and unregister there;
# double-clicked they wait for a key and offer to restart elevated, from a
# prompt they do neither; a broken DLL of one architecture leaves the
# registration as it was before the run. Then their arguments: the usage
# and the refusals that change nothing, /log, the upgrade order that
# leaves another folder's registration, and /user beside the machine's
# form; and demo.vbs naming its own process's architecture.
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
# An argument that the script at the keyboard is given, when set.
keyboard_argument=
at_keyboard() { # at_keyboard <install|uninstall>
    rm -f "$keyboard" && mkfifo "$keyboard"
    { run_as x64 "$special\\$1.cmd" ${keyboard_argument:+"$keyboard_argument"} <"$keyboard" >"$work/keyboard.out" 2>&1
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
# Asked for help, or given what it does not know, a script says how to use
# it and leaves the registry, registered or not, and a log it was named,
# as they were.
printf 'before\r\n' >"$work/kept.log"
cp "$work/kept.log" "$special_unix/kept.log"
kept_log="$special\\kept.log"
usage_only() { # usage_only <script> <registered first: yes|no> <status> <says> <argument...>
    _script=$1 _first=$2 _status=$3 _says=$4
    shift 4
    script_succeeds "$(if [ "$_first" = yes ]; then echo install; else echo uninstall; fi)" >/dev/null
    both_snapshots >"$work/before.registry"
    run_with "$_script" "$@"
    both_snapshots >"$work/after.registry"
    equals "$status" "$_status" && has "Usage: $_script.cmd [/user] [/log file]" && has "$_says" &&
        cmp -s "$work/before.registry" "$work/after.registry" && cmp -s "$work/kept.log" "$special_unix/kept.log"
}
while IFS='|' read -r script first code says arguments; do
    # shellcheck disable=SC2086
    check "$script.cmd $arguments: exit $code, the usage, nothing changed" \
        usage_only "$script" "$first" "$code" "$says" $arguments
done <<EOF
install|no|0|/help, /?|/?
install|no|0|/help, /?|/user /help
uninstall|yes|0|/help, /?|/?
uninstall|yes|0|/help, /?|-?
install|no|1|unknown argument "/x"|/x
install|no|1|unknown argument "/q"|/user /q
uninstall|yes|1|unknown argument "/s"|/s
uninstall|yes|1|/log needs the name of a file|/log
EOF
check "install.cmd /log <file> /?: exit 0, the usage, nothing changed" \
    usage_only install no 0 "/help, /?" /log "$kept_log" /?
script_succeeds uninstall >/dev/null

# A log that cannot be appended to (a missing folder, a folder) stops the
# run before it changes anything.
log_refused() { # log_refused <log>
    run_with install /log "$1"
    [ $status -eq 1 ] && has "nothing was registered: cannot append to the log \"$1\"" && registration_empty
}
check "install.cmd /log in a missing folder is refused, nothing registered" log_refused "C:\\no such folder\\run.log"
check "install.cmd /log naming a folder is refused, nothing registered" log_refused "C:\\windows"

# The log, in that folder: each run appends its first line, every line it
# printed, and its exit code.
run_log="$special\\run log.txt"
run_log_unix="$special_unix/run log.txt"
logged() { # logged <install|uninstall> <expected status> <argument...>
    _script=$1 _status=$2
    shift 2
    _lines=$(tr -d '\r' <"$run_log_unix" 2>/dev/null | wc -l)
    run_with "$_script" /log "$run_log" "$@"
    printf '%s\n' "$output" | sed 's/^/     /'
    tr -d '\r' <"$run_log_unix" | tail -n +$((_lines + 1)) >"$work/run.log"
    printf '%s\n' "$output" >"$work/run.out"
    equals "$status" "$_status" &&
        head -n 1 "$work/run.log" | grep -qF "$_script.cmd${1:+ $1}, for " &&
        grep -qF "from \"$special\\\"" "$work/run.log" &&
        { sed '1d;$d' "$work/run.log" | diff - "$work/run.out" >/dev/null || { diff "$work/run.log" "$work/run.out" | sed 's/^/     /'; false; }; } &&
        tail -n 1 "$work/run.log" | grep -qF "$_script.cmd ended with exit code $_status"
}
check "install.cmd /log appends each step and its outcome" logged install 0
check "uninstall.cmd /log appends to the same log" logged uninstall 0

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

# examples\demo.vbs names the architecture of its own process, also in a
# 32-bit script host copied out of SysWOW64.
cp "$BRINDLEMOSS_WINEPREFIX/drive_c/windows/syswow64/cscript.exe" "$special_unix/cscript32.exe"
script_succeeds install >/dev/null
demo_says() { # demo_says <arch> <host> <first line's start>
    _first=$(run_as "$1" "$2" //nologo "$(windows_path "$root/examples/demo.vbs")" </dev/null 2>/dev/null | tr -d '\r' | head -n 1)
    case $_first in "$3"*) return 0 ;; esac
    say "     it said: $_first"
    return 1
}
while IFS='|' read -r arch host says; do
    check "demo.vbs in $host says \"$says\"" demo_says "$arch" "$host" "$says"
done <<EOF
x64|cscript|Served by the x64 DLL in the 64-bit script host
x86|cscript|Served by the x86 DLL in the 32-bit script host
x86|$special\\cscript32.exe|Served by the x86 DLL in the 32-bit script host
EOF
script_succeeds uninstall >/dev/null

stop_wine x64
finish "install scripts"
