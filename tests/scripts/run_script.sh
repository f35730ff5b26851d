#!/bin/sh
# Runs a script of checks through the real script host in the build's
# prefix, in a fresh scratch folder:
#
#     run_script.sh <build tree> <x64|x86> <script> <scratch folder>
#
# Passes only if the host exits with 0 and the script printed its summary
# with no failed check: the host prints nothing when a script stops on an
# error, so a missing summary is a failure too.
set -u
arch=$2
script=$3
scratch=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/shell/driver.sh"
use_tree "$arch" "$1" || exit 2

rm -rf "$scratch"
mkdir -p "$scratch"
# The scripts' expected bytes are those of code page 1252.
output=$(BRINDLEMOSS_LC_ALL=C.UTF-8 run_as "$arch" cscript //nologo "$(windows_path "$script")" "$(windows_path "$scratch")")
status=$?
printf '%s\n' "$output"
summary=$(printf '%s\n' "$output" | tr -d '\r' | grep -E '^# [0-9]+ passed, [0-9]+ failed$')

no_check_failed() {
    ! printf '%s\n' "$output" | grep -q '^not ok' && case $summary in *", 0 failed") ;; *) false ;; esac
}
checked_something() { case $summary in "" | "# 0 passed, "*) false ;; esac; }

check "the script host exits with 0" equals "$status" 0
check "the script printed its summary" test -n "$summary"
check "the script checked something" checked_something
check "no check of the script failed" no_check_failed
finish "$(basename "$script")"
