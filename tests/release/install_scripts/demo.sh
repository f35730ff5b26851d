# Sourced by test-install-scripts.sh: demo.vbs names the architecture of
# its own process.

# examples\demo.vbs names the architecture of its own process, also in a
# 32-bit script host copied out of SysWOW64.
cp "$BRINDLEMOSS_WINEPREFIX/drive_c/windows/syswow64/cscript.exe" "$special_unix/cscript32.exe"
script_succeeds install >/dev/null
demo_says() { # demo_says <arch> <host> <first line's start>
    _first=$(run_as "$1" "$2" //nologo "$(windows_path "$root/examples/demo.vbs")" </dev/null 2>/dev/null | tr -d '\r' | head -n 1)
    case $_first in "$3"*) return 0 ;; esac
    say "     it said: $_first"
    return 1
}
while IFS='|' read -r arch host says; do
    check "demo.vbs in $host says \"$says\"" demo_says "$arch" "$host" "$says"
done <<EOF
x64|cscript|Served by the x64 DLL in the 64-bit script host
x86|cscript|Served by the x86 DLL in the 32-bit script host
x86|$special\\cscript32.exe|Served by the x86 DLL in the 32-bit script host
EOF
script_succeeds uninstall >/dev/null
