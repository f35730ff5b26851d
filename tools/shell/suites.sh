# Sourced by the Makefile's recipes after driver.sh: the CTest suites of
# the trees, as make test and make checked run them, and the drivers that
# make test runs beside each other.

# The CTest suites of each architecture's tree, on every core, then, with
# both, the side-by-side test of the two (unless side_by_side=no); the
# status of the last that failed. The trees share no prefix: with both,
# their suites run at once, each into <tree>/suite.log, printed when both
# are done. $suite_options go to each ctest (-LE slow); $suite_tests, when
# set, is the regular expression of the tests to run. A test without a time
# limit of its own fails after 2 minutes, five times the longest of them
# on 2 cores: a test whose Wine server died under it hangs until then. A test that
# fails is run once more before it counts: with every core starting Wine
# programs at once, a start that Wine turns away (seen once in some
# hundreds of runs, with no output at all) is no fault of the test's; a
# fault of the code fails both runs.
run_suite() { # run_suite <arch>
    # shellcheck disable=SC2086 # options, split on purpose
    (cd "$(tree_of "$1")" && ctest --output-on-failure -j "$(nproc)" --timeout 120 --repeat until-pass:2 ${suite_options:-} \
        ${suite_tests:+-R "$suite_tests"})
}
run_suites() { # run_suites <arch...>
    suites_status=0
    if [ $# = 1 ]; then
        say "== $(tree_of "$1")"
        run_suite "$1" || suites_status=$?
        stop_wine "$1"
        return $suites_status
    fi
    for arch in "$@"; do
        { run_suite "$arch"; echo $? >"$(tree_of "$arch")/suite.status"; } >"$(tree_of "$arch")/suite.log" 2>&1 &
    done
    wait
    for arch in "$@"; do
        say "== $(tree_of "$arch")"
        cat "$(tree_of "$arch")/suite.log"
        [ "$(cat "$(tree_of "$arch")/suite.status")" = 0 ] || suites_status=1
        stop_wine "$arch"
    done
    if [ "$*" = "x64 x86" ] && [ "${side_by_side:-yes}" = yes ]; then
        sh "$root/tests/side_by_side/run.sh" "$x64" "$x86" || suites_status=$?
    fi
    return $suites_status
}

# A driver that runs beside others, each in prefixes of its own: its lines
# go to <log> and are printed when it is collected, so that no two drivers'
# lines mix. $! is then its process.
beside() { # beside <log> <command...>
    _log=$1
    shift
    "$@" >"$_log" 2>&1 &
}
collected() { # collected <process> <log>: its lines once it has ended, and its status
    _status=0
    wait "$1" || _status=$?
    cat "$2"
    return $_status
}
