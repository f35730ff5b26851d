# Sourced by driver.sh: the registry as each architecture's reg sees it,
# and the registration's keys, looked for, missed or written down whole.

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
