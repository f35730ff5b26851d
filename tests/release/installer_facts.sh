# Sourced by release_tests.sh: what Windows Installer shows of a package,
# installed or not: its Add/Remove Programs entry, its log, its launch
# conditions.

# A value of an installed package's entry in Add/Remove Programs, as reg of
# <arch> sees it; fails when it is missing or empty.
uninstall_entry() { # uninstall_entry <arch> <x64|x86 package> <version> <value name>
    named_value "$1" "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{$(python3 \
        "$root/release/generators/product_code.py" "$3" "$2")}" "$4"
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
