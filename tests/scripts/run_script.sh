#!/bin/sh
# Runs a script of checks through the real script host in the build's
# prefix, in a fresh scratch folder:
#
#     run_script.sh <wine-run> <script> <scratch folder>
#
# Passes only if the host exits with 0 and the script printed its summary
# with no failed check: the host prints nothing when a script stops on an
# error, so a missing summary is a failure too.
set -u
wine_run=$1
script=$2
scratch=$3
. "$(dirname "$0")/windows_path.sh"

rm -rf "$scratch"
mkdir -p "$scratch"
# The scripts' expected bytes are those of code page 1252.
output=$(BRINDLEMOSS_LC_ALL=C.UTF-8 "$wine_run" cscript //nologo "$(windows_path "$script")" "$(windows_path "$scratch")")
status=$?
printf '%s\n' "$output"

summary=$(printf '%s\n' "$output" | tr -d '\r' | grep -E '^# [0-9]+ passed, [0-9]+ failed$')
if [ "$status" -ne 0 ]; then
    echo "the script host exited with $status"
    exit 1
fi
if [ -z "$summary" ]; then
    echo "the script stopped before its summary"
    exit 1
fi
if printf '%s\n' "$output" | grep -q '^not ok'; then
    exit 1
fi
case $summary in
    "# 0 passed, "*) echo "the script checked nothing"; exit 1 ;;
    *", 0 failed") exit 0 ;;
    *) exit 1 ;;
esac
