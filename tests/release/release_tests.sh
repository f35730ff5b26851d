# Sourced by each test of the release, after it has set $root to the top of
# the source tree: the shell library, then what the release's tests share,
# one concern a file beside this one:
#   release_files.sh    the release under test and a test's arguments
#   installer_facts.sh  what Windows Installer shows of a package
#   roundtrip.sh        the installed release at work in a script host

. "$root/tools/shell/driver.sh"
for _piece in release_files installer_facts roundtrip; do
    . "$root/tests/release/$_piece.sh"
done
