# Sourced by driver.sh: Wine prefixes of a driver's own, made fresh or
# booted, their servers ended, and the surrogates they leave.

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
