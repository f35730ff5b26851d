# Sourced by driver.sh: the result lines of checks, one per check, and a
# closing count that also sets the driver's exit status; a driver's usage.

# printf, not echo: names hold back-slashes, which dash's echo expands.
say() { printf '%s\n' "$*"; }
# Where Wine answers differently from what Windows documents, a check names
# both answers, as WindowsOrWine does in the C++ tests; the drivers run
# under Wine.
windows_or_wine() { printf '%s' "$2"; } # windows_or_wine <on Windows> <on Wine>

checks_passed=0
checks_failed=0
pass() { say "ok   $*"; checks_passed=$((checks_passed + 1)); }
fail() { say "FAIL $*"; checks_failed=$((checks_failed + 1)); }
check() { # check <description> <command...>: passes when the command does
    _what=$1
    shift
    if "$@"; then pass "$_what"; else fail "$_what"; fi
}
# Says what differed, so that a failed line shows the value it met.
equals() { # equals <found> <expected>
    [ "$1" = "$2" ] && return 0
    say "     found \"$1\", expected \"$2\""
    return 1
}
finish() { # finish <driver's name>
    say "$1: $checks_passed passed, $checks_failed failed"
    [ "$checks_failed" = 0 ]
}

# Ends the driver with its usage line unless it was given <count> arguments.
need_arguments() { # need_arguments <count> <usage> <number given>
    [ "$3" -eq "$1" ] && return 0
    echo "usage: $0 $2" >&2
    exit 2
}
