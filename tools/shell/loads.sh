# Sourced by driver.sh: the proof of what a process loaded, from Wine's
# loader trace of a script host's run.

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

# True when no process of the trace was a surrogate (dllhost.exe).
trace_without_surrogate() { # trace_without_surrogate <trace>
    ! grep -qi 'dllhost' "$1"
}
