# Sourced by driver.sh: each architecture's build tree and what follows
# from it, its tools, its loader, its system folder, its DLL and its Wine
# wrappers.

# Each architecture's build tree (given by the driver as $x64 and $x86, or
# through use_tree or trees_under), its processor as compilers name it, its
# cross tools' prefix and CMake toolchain file, its loader and its system
# folder in a WoW64 prefix.
use_tree() { # use_tree <arch> <build tree>
    case $1 in
        x64) x64=$2 ;;
        x86) x86=$2 ;;
        *) say "not an architecture: $1" >&2; return 1 ;;
    esac
}

# Both architectures' trees, given as folders of any form.
use_trees() { use_tree x64 "$(cd "$1" && pwd)" && use_tree x86 "$(cd "$2" && pwd)"; } # use_trees <x64 tree> <x86 tree>
trees_under() { use_tree x64 "$1/${2:-}x64" && use_tree x86 "$1/${2:-}x86"; } # trees_under <build root> [<name's start>]
tree_of() { [ "$1" = x64 ] && printf '%s' "$x64" || printf '%s' "$x86"; }
other_of() { [ "$1" = x64 ] && printf x86 || printf x64; }
cpu_of() { [ "$1" = x64 ] && printf x86_64 || printf i686; }
tool_prefix_of() { printf '%s-w64-mingw32' "$(cpu_of "$1")"; }
toolchain_of() { printf 'cmake/mingw-w64-%s.cmake' "$(cpu_of "$1")"; }
loader_of() { [ "$1" = x64 ] && printf /usr/lib/wine/wine64 || printf /usr/lib/wine/wine; }
platform_of() { [ "$1" = x64 ] && printf win64 || printf win32; }
# Where regsvr32, cscript and reg of <arch> live: the name of the folder
# below C:\windows, and its Windows name.
system_dir_of() { [ "$1" = x64 ] && printf system32 || printf syswow64; }
system_folder_of() { printf 'C:\\windows\\%s' "$(system_dir_of "$1")"; }
# The Windows name of the DLL that <arch>'s tree built.
dll_of() { windows_path "$(tree_of "$1")/bin/Brindlemoss.dll"; }
# wine-run of <arch>'s tree, in the prefix that BRINDLEMOSS_WINEPREFIX names
# (the tree's own when it is unset).
run_as() { # run_as <arch> <program> <arguments...>
    _tree=$(tree_of "$1")
    shift
    "$_tree/wine-run" "$@"
}
stop_wine() { "$(tree_of "${1:-x64}")/wine-stop"; }
