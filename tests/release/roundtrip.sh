# Sourced by release_tests.sh: an installed release at work in each
# architecture's script host (roundtrip.vbs), served in the host's own
# process.

# <arch>'s script host creates the object by its programmatic identifier,
# writes, reads and writes again (tests/release/roundtrip.vbs), and does it
# itself: its own process loaded Brindlemoss.dll from <folder> (a Windows
# name) and no surrogate ran, which would otherwise serve the calls through
# the other architecture's DLL and print the same.
roundtrip_in_host() { # roundtrip_in_host <arch> <folder> <trace>
    _output=$(traced_script "$1" "$3" "$(windows_path "$root/tests/release/roundtrip.vbs")")
    # "ok", the 3-byte mark and 9 bytes of text.
    [ "$_output" = "ok 12" ] || { say "     $1's script host printed: $_output"; return 1; }
    process_loaded "$3" cscript.exe "$2\\Brindlemoss.dll" && trace_without_surrogate "$3"
}
