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
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/release/release_tests.sh"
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

# Each piece below runs its checks as it is sourced, in this order: the
# helpers first, then the scripts from that folder, how they were started,
# elevation, a broken DLL, their arguments and log, the upgrade order, the
# per-user form and the demo.
pieces=$root/tests/release/install_scripts
for piece in runs keyboard special_folder starts elevation broken_dll arguments upgrade per_user demo; do
    . "$pieces/$piece.sh"
done

stop_wine x64
finish "install scripts"
