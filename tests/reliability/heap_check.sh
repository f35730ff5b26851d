#!/bin/sh
# Runs each test program given, whole and once, with Wine's heap validation
# on, and fails when a program fails or Wine reports anything about a heap
# (a block freed twice, a pointer that is no block, a corrupted heap). A
# request that the system had no memory for (status c0000017) is no fault
# of the heap: tests of a Read that cannot get its memory make it.
# Usage: heap_check.sh <build tree> <x64|x86> [--prefix <folder>] PROGRAM...
# With --prefix the programs run in a fresh prefix at <folder>, removed at
# the end, so that what they register and unregister is seen by no other
# test of the tree. wine-run passes a program's standard error on after the
# program ends, so Wine's reports arrive whole.
arch=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/shell/driver.sh"
use_tree "$arch" "$1" || exit 2
shift 2
if [ "${1:-}" = --prefix ]; then
    export BRINDLEMOSS_WINEPREFIX="$2"
    shift 2
    booted_prefix "$BRINDLEMOSS_WINEPREFIX" "$arch"
    trap 'stop_wine "$arch"; rm -rf "$BRINDLEMOSS_WINEPREFIX" "$BRINDLEMOSS_WINEPREFIX.lock"' EXIT
fi
total=0
heap_reports() { grep -E '(err|warn|fixme|trace):heap' "$1" | grep -v 'Could not allocate .* status 0xc0000017'; }
for program in "$@"; do
    name=$(basename "$program")
    out=$(mktemp)
    err=$(mktemp)
    started=$(date +%s)
    WINEDEBUG=warn+heap run_as "$arch" "$program" >"$out" 2>"$err" </dev/null
    code=$?
    # The programs' own tests run one process each elsewhere; here a failed
    # test without a heap report is run again once, so that a test that
    # depends on timing cannot stand for a heap fault. Its output is kept.
    heap_reports "$err" >"$err.reports"
    if [ "$code" -ne 0 ] && [ ! -s "$err.reports" ]; then
        say "     $name: exit $code without a heap report; its failures, then one more run:"
        grep -A 12 -E '(Failure|error: .*)$' "$out" | head -n 40
        WINEDEBUG=warn+heap run_as "$arch" "$program" >"$out" 2>"$err" </dev/null
        code=$?
        heap_reports "$err" >"$err.reports"
    fi
    seconds=$(($(date +%s) - started))
    reports=$(wc -l <"$err.reports")
    passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$out" | tail -n 1)
    total=$((total + ${passed:-0}))
    result="$name: exit $code, ${passed:-0} tests passed, heap reports: $reports, ${seconds}s"
    if [ "$reports" -eq 0 ] && [ "$code" -eq 0 ]; then pass "$result"; else fail "$result"; fi
    if [ "$reports" -ne 0 ]; then
        head -n 20 "$err.reports"
    fi
    if [ "$code" -ne 0 ]; then
        grep -A 12 -E '(Failure|error: .*)$' "$out" | head -n 80
        tail -n 15 "$out"
    fi
    rm -f "$out" "$err" "$err.reports"
done
say "heap check: $# programs, $total tests"
finish "heap check"
