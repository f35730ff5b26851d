# Sourced by every shell driver of the tree (tests, packaging, the Makefile's
# recipes), after it has set $root to the top of the source tree:
#
#     root=$(cd "$(dirname "$0")/../.." && pwd)
#     . "$root/tools/driver.sh"
#
# What the drivers share: Windows names of Unix paths, the identifiers, the
# result lines of checks and their count, each architecture's tree, tools
# and loader, fresh prefixes, and the proof that a process loaded a DLL.

# printf, not echo: names hold back-slashes, which dash's echo expands.
say() { printf '%s\n' "$*"; }

# The Windows name of a Unix path, through the drive Z: that Wine maps to the
# Unix root; a relative path is taken from the current directory.
windows_path() {
    case $1 in
        /*) printf 'Z:%s' "$1" | tr / '\\' ;;
        *) printf 'Z:%s/%s' "$(pwd)" "$1" | tr / '\\' ;;
    esac
}

# A GUID that include/Brindlemoss.h defines as BRINDLEMOSS_GUID_<name>, the
# one place where it is spelled, in registry form.
guid_of() {
    sed -n "s/^#define BRINDLEMOSS_GUID_$1 //p" "$root/include/Brindlemoss.h" | tr -d ' ' | tr ',' ' ' |
        { read -r l w1 w2 b1 b2 b3 b4 b5 b6 b7 b8
          printf '{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}' \
              "$l" "$w1" "$w2" "$b1" "$b2" "$b3" "$b4" "$b5" "$b6" "$b7" "$b8"; }
}
clsid=$(guid_of CLSID_BinaryFile)
libid=$(guid_of LIBID_BrindlemossLib)
appid=$(guid_of APPID_Brindlemoss)
iid=$(guid_of IID_IBinaryFile)

# Result lines: one per check, and a closing count that also sets the exit
# status through `finish`.
checks_passed=0
checks_failed=0
pass() { say "ok   $*"; checks_passed=$((checks_passed + 1)); }
fail() { say "FAIL $*"; checks_failed=$((checks_failed + 1)); }
check() { # check <description> <command...>: passes when the command does
    what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}
finish() { # finish <driver's name>
    say "$1: $checks_passed passed, $checks_failed failed"
    [ "$checks_failed" = 0 ]
}
equals() { [ "$1" = "$2" ]; }

# Each architecture's build tree (given by the driver as $x64 and $x86), its
# cross tools' prefix, its loader and its system folder in a WoW64 prefix.
tree_of() { [ "$1" = x64 ] && printf '%s' "$x64" || printf '%s' "$x86"; }
other_of() { [ "$1" = x64 ] && printf x86 || printf x64; }
tool_prefix_of() { [ "$1" = x64 ] && printf x86_64-w64-mingw32 || printf i686-w64-mingw32; }
loader_of() { [ "$1" = x64 ] && printf /usr/lib/wine/wine64 || printf /usr/lib/wine/wine; }
platform_of() { [ "$1" = x64 ] && printf win64 || printf win32; }
system_folder_of() { [ "$1" = x64 ] && printf 'C:\\windows\\system32' || printf 'C:\\windows\\syswow64'; }
# wine-run of <arch>'s tree, in the prefix that BRINDLEMOSS_WINEPREFIX names
# (the tree's own when it is unset).
run_as() { # run_as <arch> <program> <arguments...>
    arch=$1
    shift
    "$(tree_of "$arch")/wine-run" "$@"
}
stop_wine() { "$(tree_of "${1:-x64}")/wine-stop"; }

# A new, empty prefix at <folder> (its server ended first); win32 makes one
# without WoW64, as 32-bit Windows is.
fresh_prefix() { # fresh_prefix <folder> [win32]
    if [ -d "$1" ]; then
        WINEPREFIX=$1 wineserver -k 2>/dev/null
        WINEPREFIX=$1 wineserver -w 2>/dev/null
    fi
    rm -rf "$1"
    mkdir -p "$(dirname "$1")"
    if [ "${2:-}" = win32 ]; then
        WINEARCH=win32 WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
            setsid /usr/lib/wine/wine wineboot -i </dev/null >/dev/null 2>&1
    fi
}

# The default value of a registry key, as reg of <arch> sees it; fails when
# the key or the value is missing.
key_value() { # key_value <arch> <key>
    run_as "$1" reg query "$2" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p' | grep . ||
        return 1
}
named_value() { # named_value <arch> <key> <name>
    run_as "$1" reg query "$2" /v "$3" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$3 *REG_[A-Z_]* *//p" | grep . ||
        return 1
}
has_key() { run_as "$1" reg query "$2" >/dev/null 2>&1; }
lacks_key() { ! has_key "$@"; }

# Every key that a registration writes, as <arch> sees the classes root:
# true when none of them is there.
no_registration_left() { # no_registration_left <arch>
    left=0
    for key in "HKCR\\Brindlemoss.BinaryFile" "HKCR\\Brindlemoss.BinaryFile.1" "HKCR\\CLSID\\$clsid" \
        "HKCR\\AppID\\$appid" "HKCR\\AppID\\Brindlemoss.DLL" "HKCR\\TypeLib\\$libid" "HKCR\\Interface\\$iid"; do
        if has_key "$1" "$key"; then
            say "     left behind: $key"
            left=1
        fi
    done
    [ $left = 0 ]
}

# A loader trace (WINEDEBUG=+loaddll on standard error) of a run, made
# readable: Wine doubles each back-slash of a name.
plain_trace() { sed 's/\\\\/\\/g' "$1"; }
# True when the first process of the trace that loaded <program> (a file
# name such as cscript.exe) also loaded <dll> (its Windows name), itself.
process_loaded() { # process_loaded <trace> <program> <dll>
    plain=$(plain_trace "$1")
    pid=$(printf '%s\n' "$plain" | grep -i "Loaded L\"[^\"]*\\\\$2\"" | head -n 1 | cut -d: -f1)
    [ -n "$pid" ] && printf '%s\n' "$plain" | grep "^$pid:" | grep -qiF "Loaded L\"$3\""
}
# Ends every surrogate (dllhost.exe) of the prefix at <folder>, by its id;
# true when there was none.
no_surrogate() { # no_surrogate <prefix folder>
    found=0
    for pid in $(pgrep -f 'dllhost\.exe' 2>/dev/null); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$1"; then
            found=1
            kill "$pid" 2>/dev/null
        fi
    done
    [ $found = 0 ]
}
