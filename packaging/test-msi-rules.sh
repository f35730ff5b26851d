#!/bin/sh
# test-msi-rules.sh <dist dir> <x64 tree> <x86 tree> <work folder>
#
# Both packages of the release pass the validation rules that
# check_msi_rules.py reads from their tables, and each rule fails, alone,
# on a copy of the x64 package with its fault planted by editing a table.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/driver.sh"
release_test_arguments "$@"
rules=$root/packaging/check_msi_rules.py

say "== validation rules: $msi, $msi_x86"
passes() { python3 "$rules" "$1" >"$work/rules.log" 2>&1 || { sed 's/^/     /' "$work/rules.log"; return 1; }; }
check "the x64 package passes every rule" passes "$msi"
check "the x86 package passes every rule" passes "$msi_x86"

# <rule> <fault> <query that plants it>: the rule fails and no other does.
fails_alone() {
    cp "$msi" "$work/planted.msi"
    msibuild "$work/planted.msi" -q "$2" || return 1
    python3 "$rules" "$work/planted.msi" >"$work/rules.log" 2>&1 && return 1
    grep -q "^FAIL $1\$" "$work/rules.log" && [ "$(grep -c '^FAIL' "$work/rules.log")" = 1 ] && return 0
    sed 's/^/     /' "$work/rules.log"
    return 1
}
while IFS='|' read -r rule fault query; do
    check "$rule fails on $fault" fails_alone "$rule" "$query"
done <<'PLANTED'
ICE03|a file's long name without its short name|UPDATE File SET FileName = 'Brindlemoss.dll' WHERE File = 'Brindlemoss.x64.dll'
ICE03|a folder's short name of nine letters|UPDATE Directory SET DefaultDir = 'BRINDLEMO|Brindlemoss' WHERE Directory = 'INSTALLFOLDER'
ICE21|a component in no feature|DELETE FROM FeatureComponents WHERE Component_ = 'Server.x86'
ICE24|a product code in lower case|UPDATE Property SET Value = '{dd2c64a1-86ce-5ba7-8e98-d470cbdf4119}' WHERE Property = 'ProductCode'
ICE60|a hash of a versioned file|INSERT INTO MsiFileHash (File_, Options, HashPart1, HashPart2, HashPart3, HashPart4) VALUES ('Brindlemoss.x64.dll', 0, 1, 2, 3, 4)
ICE60|a versioned file without a language|UPDATE File SET Language = '' WHERE File = 'Brindlemoss.x86.dll'
ICE69|an x64 registry row naming the x86 file|UPDATE Registry SET Value = '[#Brindlemoss.x86.dll]' WHERE Component_ = 'Server.x64' AND Name = 'INSTALLFOLDER'
ICE80|a 32-bit component below ProgramFiles64Folder|UPDATE Component SET Attributes = 0 WHERE Component = 'Server.x64'
title|a feature without a title|UPDATE Feature SET Title = '' WHERE Feature = 'Server'
PLANTED
finish "validation rules"
