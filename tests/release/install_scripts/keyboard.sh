# Sourced by test-install-scripts.sh after runs.sh: a script run at a
# keyboard of the test's own, and whether it waits for a key. Defines;
# runs nothing.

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
