#!/bin/sh
# make demo as a user sees it: the demo script run in a terminal (a pseudo-
# terminal here) through the tree's wine-run, with the server registered.
# The failure it shows must carry its message itself, in Chinese, not the
# '?' of output converted to the ANSI code page.
#
#     demo_in_a_terminal.sh <build tree> <x64|x86>
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/shell/driver.sh"
use_tree "$2" "$1" || exit 2
WINE_RUN=$(tree_of "$2")/wine-run
DEMO=$(windows_path "$root/examples/demo.vbs")
export WINE_RUN DEMO
# The terminal's control sequences and line ends are left in; the message is
# looked for as it stands in the line.
screen=$(script -qec 'exec "$WINE_RUN" cscript //nologo "$DEMO"' /dev/null </dev/null)
printf '%s\n' "$screen" | grep 'Err\.'
check "the demo ran to its failure" sh -c 'printf "%s\n" "$1" | grep -q "Err.Number: *0x800402BC"' - "$screen"
check "the terminal shows the failure's Chinese message" \
    sh -c 'printf "%s\n" "$1" | grep -q "Err.Description: 打开文件失败"' - "$screen"
finish "demo in a terminal"
