# Sourced by test-install-scripts.sh: a broken DLL of one architecture
# leaves each view of the registry as the run found it.

# A broken DLL of one architecture: the run fails (1) and leaves each view
# as it found it, undoing what it did to the other one and saying so.
broken_run() { # broken_run <install|uninstall> <registered first: yes|no> <x64|x86> <missing|damaged> <says>
    script_succeeds "$(if [ "$2" = yes ]; then echo install; else echo uninstall; fi)" >/dev/null
    registration_snapshot >"$work/before.registry"
    cp "$special_unix/$3/Brindlemoss.dll" "$work/Brindlemoss.dll"
    if [ "$4" = missing ]; then rm "$special_unix/$3/Brindlemoss.dll"; else printf 'not a DLL' >"$special_unix/$3/Brindlemoss.dll"; fi
    run_script "$1" /dev/null
    cp "$work/Brindlemoss.dll" "$special_unix/$3/Brindlemoss.dll"
    printf '%s\n' "$output" | sed 's/^/     /'
    registration_snapshot >"$work/after.registry"
    [ $status -eq 1 ] && has_line "$5" && cmp -s "$work/before.registry" "$work/after.registry" || {
        diff "$work/before.registry" "$work/after.registry" | sed 's/^/     /'
        return 1
    }
}
while IFS='|' read -r script first architecture how says; do
    check "$script.cmd with the $architecture DLL $how, registered before: $first; says \"$says\"" \
        broken_run "$script" "$first" "$architecture" "$how" "$says"
done <<EOF
install|no|x86|missing|x64: registration undone
install|no|x86|damaged|x64: registration undone
install|yes|x86|damaged|x64: was registered before this run, left registered
install|no|x64|damaged|x86: not tried
uninstall|yes|x64|missing|x86: registered again, as before this run
uninstall|yes|x64|damaged|x86: registered again, as before this run
uninstall|yes|x86|damaged|x64: not tried
EOF
check "after them, uninstall.cmd removes every key from that folder" uninstalls_special
