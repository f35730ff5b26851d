# Sourced by every shell driver of the tree (tests, packaging, the Makefile's
# recipes), after it has set $root to the top of the source tree:
#
#     root=$(cd "$(dirname "$0")/../.." && pwd)
#     . "$root/tools/driver.sh"
#
# What the drivers share: Windows names of Unix paths, the identifiers and
# the keys a registration writes, the result lines of checks and their
# count, each architecture's tree, tools and loader, fresh prefixes, and the
# proof that a process loaded a DLL.
#
# sh has no local variables: those of the functions here start with _, so
# that a driver's own names stay its own.

# printf, not echo: names hold back-slashes, which dash's echo expands.
say() { printf '%s\n' "$*"; }
# Where Wine answers differently from what Windows documents, a check names
# both answers, as WindowsOrWine does in the C++ tests; the drivers run
# under Wine.
windows_or_wine() { printf '%s' "$2"; } # windows_or_wine <on Windows> <on Wine>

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
# Every key below the classes root that a registration writes; none holds a
# space, so a loop may split the list.
registration_keys="Brindlemoss.BinaryFile Brindlemoss.BinaryFile.1 CLSID\\$clsid AppID\\$appid AppID\\Brindlemoss.DLL
TypeLib\\$libid Interface\\$iid"

# Result lines: one per check, and a closing count that also sets the exit
# status through `finish`.
checks_passed=0
checks_failed=0
pass() { say "ok   $*"; checks_passed=$((checks_passed + 1)); }
fail() { say "FAIL $*"; checks_failed=$((checks_failed + 1)); }
check() { # check <description> <command...>: passes when the command does
    _what=$1
    shift
    if "$@"; then pass "$_what"; else fail "$_what"; fi
}
# Ends the driver with its usage line unless it was given <count> arguments.
need_arguments() { # need_arguments <count> <usage> <number given>
    [ "$3" -eq "$1" ] && return 0
    echo "usage: $0 $2" >&2
    exit 2
}
# The CTest suites of each architecture's tree, on every core, then, with
# both, the side-by-side test of the two (unless side_by_side=no); the
# status of the last that failed. The trees share no prefix: with both, their suites run at once,
# each into <tree>/suite.log, printed when both are done. $suite_options go
# to each ctest (-LE slow); $suite_tests, when set, is the regular
# expression of the tests to run. A test without a time of its own that
# hangs fails after 5 minutes.
run_suite() { # run_suite <arch>
    # shellcheck disable=SC2086 # options, split on purpose
    (cd "$(tree_of "$1")" && ctest --output-on-failure -j "$(nproc)" --timeout 300 ${suite_options:-} \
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
finish() { # finish <driver's name>
    say "$1: $checks_passed passed, $checks_failed failed"
    [ "$checks_failed" = 0 ]
}
# Says what differed, so that a failed line shows the value it met.
equals() { # equals <found> <expected>
    [ "$1" = "$2" ] && return 0
    say "     found \"$1\", expected \"$2\""
    return 1
}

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
# The release that make-dist.sh wrote into <dist dir>: $zip, $msi (the
# x64 package) and $version.
# The arguments that each install test of the release takes: sets the
# trees, $work and the release's files.
release_test_arguments() { # release_test_arguments <dist dir> <x64 tree> <x86 tree> <work folder>
    need_arguments 4 "<dist dir> <x64 tree> <x86 tree> <work folder>" $#
    use_trees "$2" "$3"
    work=$4
    release_in "$1"
}
release_in() { # release_in <dist dir>
    zip=$(ls "$1"/Brindlemoss-*-windows.zip)
    msi=$(ls "$1"/Brindlemoss-*-x64.msi)
    msi_x86=$(ls "$1"/Brindlemoss-*-x86.msi)
    version=${zip##*/Brindlemoss-}
    version=${version%-windows.zip}
}
# A text file for Windows: CRLF line ends.
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; } # crlf <input> <output>
# The release's third-party notices, for Windows, from the linker maps of
# both trees ($x64, $x86).
write_notices() { # write_notices <version> <output>
    python3 "$root/packaging/third_party_notices.py" --libraries "$root/packaging/third_party_libraries.tsv" \
        --map "$x64/bin/Brindlemoss.map" --map "$x86/bin/Brindlemoss.map" --version "$1" --output "$2.lf" &&
        crlf "$2.lf" "$2" && rm -f "$2.lf"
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

# Ends the server of the prefix at <folder>, when there is one, and waits
# until it is gone.
end_prefix() { # end_prefix <folder>
    if [ -d "$1" ]; then
        WINEPREFIX=$1 wineserver -k 2>/dev/null
        WINEPREFIX=$1 wineserver -w 2>/dev/null
    fi
    return 0
}
# A new, empty prefix at <folder> (its server ended first); win32 makes one
# without WoW64, as 32-bit Windows is. Otherwise the first program that
# wine-run starts in it makes it.
fresh_prefix() { # fresh_prefix <folder> [win32]
    end_prefix "$1"
    rm -rf "$1"
    mkdir -p "$(dirname "$1")"
    if [ "${2:-}" = win32 ]; then
        WINEARCH=win32 WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
            setsid "$(loader_of x86)" wineboot -i </dev/null >/dev/null 2>&1
    fi
}
# A fresh prefix made at once by <arch>'s wine-run, its server left warm.
booted_prefix() { # booted_prefix <folder> <arch>
    fresh_prefix "$1"
    BRINDLEMOSS_WINEPREFIX=$1 run_as "$2" cmd /c exit >/dev/null 2>&1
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
# A value of an installed package's entry in Add/Remove Programs, as reg of
# <arch> sees it; fails when it is missing or empty.
uninstall_entry() { # uninstall_entry <arch> <x64|x86 package> <version> <value name>
    named_value "$1" "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{$(python3 \
        "$root/packaging/product_code.py" "$3" "$2")}" "$4"
}
# A log of msiexec's /l*v as plain text: Wine writes it in UTF-16 or in
# the ANSI code page.
installer_log() { # installer_log <log file>
    if iconv -f utf-16le -t utf-8 "$1" 2>/dev/null | grep -q 'Logging started'; then
        iconv -f utf-16le -t utf-8 "$1" | tr -d '\r'
    else
        tr -d '\r\000' <"$1"
    fi
}
# True when a plain installer log on standard input shows the launch
# conditions failing: Windows documents a failed action's return value as
# 3 (a successful one's as 1); Wine logs it as 0.
launch_conditions_failed() { grep -q "Action ended .*LaunchConditions\\. Return value $(windows_or_wine 3 0)\\."; }
# True when the package's LaunchCondition table holds <condition> with a
# message that starts with <message>. Quiet installs log no message, so the
# tests read it here.
has_launch_condition() { # has_launch_condition <msi> <condition> <message>
    msiinfo export "$1" LaunchCondition | tr -d '\r' | grep -qF "$(printf '%s\t%s' "$2" "$3")"
}
# What Add/Remove Programs shows of an installed package: no Modify, the
# package's comments, <install location>, and the size of the files in
# <folder...>. Wine records ARPSIZE as Size and leaves EstimatedSize, which
# Windows works out itself, at 0.
check_add_remove_programs() { # check_add_remove_programs <arch> <x64|x86 package> <msi> <install location> <folder...>
    _arch=$1 _package=$2 _msi=$3 _location=$4
    shift 4
    check "Add/Remove Programs offers no Modify" equals "$(uninstall_entry "$_arch" "$_package" "$version" NoModify)" 0x1
    check "Add/Remove Programs shows the package's comments" \
        equals "$(uninstall_entry "$_arch" "$_package" "$version" Comments)" \
        "$(msiinfo export "$_msi" Property | tr -d '\r' | sed -n 's/^ARPCOMMENTS\t//p')"
    check "Add/Remove Programs shows the install location" \
        equals "$(uninstall_entry "$_arch" "$_package" "$version" InstallLocation)" "$_location"
    check "Add/Remove Programs shows the installed files' size" \
        equals "$(uninstall_entry "$_arch" "$_package" "$version" Size)" "$(kilobytes_of "$@")"
}
# The files in <folder...>, in kilobytes each rounded up, added.
kilobytes_of() { # kilobytes_of <folder...>
    for _folder in "$@"; do find "$_folder" -type f -printf '%s\n'; done |
        awk '{ total += int(($1 + 1023) / 1024) } END { print total + 0 }'
}
lacks_key() { # lacks_key <arch> <key...>: true when none of the keys is there
    _arch=$1
    shift
    for _key in "$@"; do
        if has_key "$_arch" "$_key"; then return 1; fi
    done
}

# Every key that a registration writes, as <arch> sees the classes root:
# true when none of them is there.
no_registration_left() { # no_registration_left <arch>
    _left=0
    for _key in $registration_keys; do
        if has_key "$1" "HKCR\\$_key"; then
            say "     left behind: HKCR\\$_key"
            _left=1
        fi
    done
    [ $_left = 0 ]
}

# Every key of the registration with all below it, in both views (only the
# x86 one when registry_views says so: a 32-bit Windows has no other) as
# `reg query /s` shows them, lower-cased; given the folders (Windows names)
# of the two DLLs, each is written as <x64> or <x86>, so that registrations
# made from different folders compare.
registry_views="x64 x86"
registration_snapshot() { # registration_snapshot [<x64 folder> <x86 folder>]
    for _view in $registry_views; do
        for _key in $registration_keys; do
            say "== $_view $_key"
            run_as "$_view" reg query "HKCR\\$_key" /s 2>/dev/null | tr -d '\r' | sed -e '/^$/d' -e '/^reg: /d'
        done
    done | tr '[:upper:]' '[:lower:]' |
        if [ $# = 2 ]; then
            sed -e "s|$(sed_literal "$1" | tr '[:upper:]' '[:lower:]')|<x64>|g" \
                -e "s|$(sed_literal "$2" | tr '[:upper:]' '[:lower:]')|<x86>|g"
        else
            cat
        fi
}
# True when nothing of the registration is there, in either view.
registration_empty() { ! registration_snapshot | grep -v '^== ' | grep -q .; }
# Text that a sed pattern delimited by | matches literally.
sed_literal() { printf '%s' "$1" | sed 's|[]\\.*^$[]|\\&|g'; }

# A loader trace (WINEDEBUG=+loaddll on standard error) of a run, made
# readable: Wine doubles each back-slash of a name.
plain_trace() { sed 's/\\\\/\\/g' "$1"; }
# <arch>'s script host runs a script with the loader's trace going to
# <trace>; prints what the script printed.
traced_script() { # traced_script <arch> <trace> <script> <arguments...>
    _arch=$1
    _trace=$2
    shift 2
    WINEDEBUG=+loaddll run_as "$_arch" cscript //nologo "$@" 2>"$_trace" | tr -d '\r'
}
# True when the first process of the trace that loaded <program> (a file
# name such as cscript.exe) also loaded <dll> (its Windows name), itself.
process_loaded() { # process_loaded <trace> <program> <dll>
    _plain=$(plain_trace "$1")
    _pid=$(printf '%s\n' "$_plain" | grep -i "Loaded L\"[^\"]*\\\\$2\"" | head -n 1 | cut -d: -f1)
    if [ -z "$_pid" ]; then
        say "     no process of the trace loaded $2"
        return 1
    fi
    printf '%s\n' "$_plain" | grep "^$_pid:" | grep -qiF "Loaded L\"$3\"" && return 0
    say "     the process that loaded $2 did not load $3; the trace's loads of ${3##*\\}:"
    printf '%s\n' "$_plain" | grep -iF "${3##*\\}" | sed 's/^/     /'
    return 1
}
# <arch>'s script host creates the object by its programmatic identifier,
# writes, reads and writes again (packaging/roundtrip.vbs), and does it
# itself: its own process loaded Brindlemoss.dll from <folder> (a Windows
# name) and no surrogate ran, which would otherwise serve the calls through
# the other architecture's DLL and print the same.
roundtrip_in_host() { # roundtrip_in_host <arch> <folder> <trace>
    _output=$(traced_script "$1" "$3" "$(windows_path "$root/packaging/roundtrip.vbs")")
    # "ok", the 3-byte mark and 9 bytes of text.
    [ "$_output" = "ok 12" ] || { say "     $1's script host printed: $_output"; return 1; }
    process_loaded "$3" cscript.exe "$2\\Brindlemoss.dll" && trace_without_surrogate "$3"
}
# True when no process of the trace was a surrogate (dllhost.exe).
trace_without_surrogate() { # trace_without_surrogate <trace>
    ! grep -qi 'dllhost' "$1"
}
# Ends every surrogate (dllhost.exe) of the prefix at <folder>, by its id;
# true when there was none.
no_surrogate() { # no_surrogate <prefix folder>
    _found=0
    for _pid in $(pgrep -f 'dllhost\.exe' 2>/dev/null); do
        if tr '\0' '\n' <"/proc/$_pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$1"; then
            _found=1
            kill "$_pid" 2>/dev/null
        fi
    done
    [ $_found = 0 ]
}
