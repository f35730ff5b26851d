# Sourced by test-install-scripts.sh: the scripts register and unregister
# from the folder named with ^ ! & ( ), and each script host loads its own
# DLL from there.

installs_special() { script_succeeds install && registered_from_special; }
uninstalls_special() { script_succeeds uninstall && registration_empty; }
check "install.cmd registers both DLLs from a folder named with ^ ! & ( )" installs_special
check "the 64-bit script host loads that folder's x64\\Brindlemoss.dll and writes and reads" \
    roundtrip_in_host x64 "$special\\x64" "$work/special-x64.trace"
check "the 32-bit script host loads that folder's x86\\Brindlemoss.dll and writes and reads" \
    roundtrip_in_host x86 "$special\\x86" "$work/special-x86.trace"
check "uninstall.cmd removes every key from that folder" uninstalls_special
