# Sourced by every shell driver of the tree (the tests, the release's
# scripts, the Makefile's recipes), after it has set $root to the top of
# the source tree:
#
#     root=$(cd "$(dirname "$0")/../.." && pwd)
#     . "$root/tools/shell/driver.sh"
#
# What the drivers share, one concern a file beside this one, in the order
# that each needs the one before:
#   checks.sh    the result lines of checks and their count, a usage line
#   names.sh     Windows names of Unix paths, the identifiers read from the
#                header and the keys a registration writes
#   trees.sh     each architecture's tree, tools, loader, DLL and wine-run
#   prefixes.sh  prefixes of a driver's own, their servers and surrogates
#   registry.sh  keys and values as each architecture's reg sees them, and
#                the registration's keys as a whole
#   loads.sh     the proof that a process loaded a DLL itself
# The Makefile's recipes add suites.sh; the release's tests their own
# pieces (tests/release/release_tests.sh).
#
# sh has no local variables: those of the functions here start with _, so
# that a driver's own names stay its own.

for _piece in checks names trees prefixes registry loads; do
    . "$root/tools/shell/$_piece.sh"
done
