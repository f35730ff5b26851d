# Sourced by the Makefile's recipes after driver.sh: the CTest suites of
# the trees, as make test and make checked run them.

# The CTest suites of each architecture's tree, then, with both, the
# side-by-side test of the two; the status of the last that failed.
run_suites() { # run_suites <arch...>
    suites_status=0
    for arch in "$@"; do
        say "== $(tree_of "$arch")"
        (cd "$(tree_of "$arch")" && ctest --output-on-failure) || suites_status=$?
        stop_wine "$arch"
    done
    if [ "$*" = "x64 x86" ]; then
        sh "$root/tests/side_by_side/run.sh" "$x64" "$x86" || suites_status=$?
    fi
    return $suites_status
}
