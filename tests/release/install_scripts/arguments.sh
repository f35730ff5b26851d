# Sourced by test-install-scripts.sh: the scripts' arguments, the usage
# and the refusals that change nothing, and /log.

# Asked for help, or given what it does not know, a script says how to use
# it and leaves the registry, registered or not, and a log it was named,
# as they were.
printf 'before\r\n' >"$work/kept.log"
cp "$work/kept.log" "$special_unix/kept.log"
kept_log="$special\\kept.log"
usage_only() { # usage_only <script> <registered first: yes|no> <status> <says> <argument...>
    _script=$1 _first=$2 _status=$3 _says=$4
    shift 4
    script_succeeds "$(if [ "$_first" = yes ]; then echo install; else echo uninstall; fi)" >/dev/null
    both_snapshots >"$work/before.registry"
    run_with "$_script" "$@"
    both_snapshots >"$work/after.registry"
    equals "$status" "$_status" && has "Usage: $_script.cmd [/user] [/log file]" && has "$_says" &&
        cmp -s "$work/before.registry" "$work/after.registry" && cmp -s "$work/kept.log" "$special_unix/kept.log" || {
        printf '%s\n' "$output" | sed 's/^/     /'
        diff "$work/before.registry" "$work/after.registry" | sed 's/^/     /'
        return 1
    }
}
while IFS='|' read -r script first code says arguments; do
    # shellcheck disable=SC2086
    check "$script.cmd $arguments: exit $code, the usage, nothing changed" \
        usage_only "$script" "$first" "$code" "$says" $arguments
done <<EOF
install|no|0|/help, /?|/?
install|no|0|/help, /?|/user /help
uninstall|yes|0|/help, /?|/?
uninstall|yes|0|/help, /?|-?
install|no|1|unknown argument "/x"|/x
install|no|1|unknown argument "/q"|/user /q
uninstall|yes|1|unknown argument "/s"|/s
uninstall|yes|1|/log needs the name of a file|/log
EOF
check "install.cmd /log <file> /?: exit 0, the usage, nothing changed" \
    usage_only install no 0 "/help, /?" /log "$kept_log" /?
script_succeeds uninstall >/dev/null

# A log that cannot be appended to (a missing folder, a folder) stops the
# run before it changes anything.
log_refused() { # log_refused <log>
    run_with install /log "$1"
    [ $status -eq 1 ] && has "nothing was registered: cannot append to the log \"$1\"" && registration_empty
}
check "install.cmd /log in a missing folder is refused, nothing registered" log_refused "C:\\no such folder\\run.log"
check "install.cmd /log naming a folder is refused, nothing registered" log_refused "C:\\windows"

# The log, in that folder: each run appends its first line, every line it
# printed, and its exit code.
run_log="$special\\run log.txt"
run_log_unix="$special_unix/run log.txt"
logged() { # logged <install|uninstall> <expected status> <argument...>
    _script=$1 _status=$2
    shift 2
    _lines=$(tr -d '\r' <"$run_log_unix" 2>/dev/null | wc -l)
    run_with "$_script" /log "$run_log" "$@"
    printf '%s\n' "$output" | sed 's/^/     /'
    tr -d '\r' <"$run_log_unix" | tail -n +$((_lines + 1)) >"$work/run.log"
    printf '%s\n' "$output" >"$work/run.out"
    equals "$status" "$_status" &&
        head -n 1 "$work/run.log" | grep -qF "$_script.cmd${1:+ $1}, for " &&
        grep -qF "from \"$special\\\"" "$work/run.log" &&
        { sed '1d;$d' "$work/run.log" | diff - "$work/run.out" >/dev/null || { diff "$work/run.log" "$work/run.out" | sed 's/^/     /'; false; }; } &&
        tail -n 1 "$work/run.log" | grep -qF "$_script.cmd ended with exit code $_status"
}
check "install.cmd /log appends each step and its outcome" logged install 0
check "uninstall.cmd /log appends to the same log" logged uninstall 0
