#!/bin/sh
# Every example that a client here can run, run as its README section says,
# by the hosts of one architecture, with the tree's DLL registered:
#
#     run.sh <x64|x86> <build tree> <work folder>
#
# VBScript (demo.vbs), JScript (example.js), the MSXML base64 round trip
# (base64.js), the C and C++ clients, and the VBScript custom action in a
# small installer package built here. None may be served by a surrogate.
set -u
arch=$1
tree=$2
work=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/shell/driver.sh"
use_tree "$arch" "$tree" || exit 2
examples=$root/examples
rm -rf "$work"
mkdir -p "$work"

# Runs a program of the architecture: its output, without carriage returns,
# in $out, and its exit status as the function's own.
run() {
    run_as "$arch" "$@" </dev/null >"$work/stdout.txt" 2>"$work/stderr.txt"
    code=$?
    out=$(tr -d '\r' <"$work/stdout.txt")
    return $code
}
shows() { printf '%s\n' "$1" | grep -qF -- "$2"; }

run cscript //nologo "$(windows_path "$examples/demo.vbs")"
check "demo.vbs: every step, then the failure with its code" shows "$out" "Err.Number:      0x800402BC (BF_E_OPENFILE)"
check "demo.vbs: no step failed" sh -c '! printf "%s\n" "$1" | grep -q "^FAILED"' - "$out"

run cscript //nologo "$(windows_path "$examples/example.js")"
check "example.js: the refused Write" shows "$out" "Write of a string is refused: 0x80070057 (E_INVALIDARG)"
check "example.js: the failure with its message" shows "$out" \
    "Read of a missing file: 0x800402BC (BF_E_OPENFILE), U+6253 U+5F00 U+6587 U+4EF6 U+5931 U+8D25"

run cscript //nologo "$(windows_path "$examples/base64.js")" "$(windows_path "$work/base64")"
check "base64.js: Read, base64 text, Write give the same bytes" shows "$out" "round trip: same bytes"
check "base64.js: the text of the file's bytes" shows "$out" "as base64: 77u/QeKCrPCfmIA="

for client in client client_c; do
    run "$tree/bin/$client.exe"
    status=$?
    check "$client.exe: WriteString, Read and Write" shows "$out" "done, its new folder made on the way"
    check "$client.exe: the failure with its error object" shows "$out" "U+6253 U+5F00 U+6587 U+4EF6 U+5931 U+8D25"
    check "$client.exe: exits with 0" equals "$status" 0
done

# The custom action's package: one registry value to install, the script in
# the Binary table, the action run before the installation ends.
package=$work/package
mkdir -p "$package/Binary"
sed "s/@UPGRADE_CODE@/$(cat /proc/sys/kernel/random/uuid)/" "$root/tests/examples/custom_action.wxs" \
    >"$package/package.wxs"
cp "$examples/custom_action.vbs" "$package/Binary/ExampleAction.ibd"
cp "$root/tests/examples/Binary.idt" "$root/tests/examples/CustomAction.idt" "$package/"
(cd "$package" && wixl -a "$arch" -o package.msi package.wxs 2>/dev/null &&
    msibuild package.msi -i Binary.idt -i CustomAction.idt -q \
        "INSERT INTO InstallExecuteSequence (Action, Condition, Sequence) VALUES ('WriteWithBrindlemoss', 'NOT Installed', 6590)")
note=$work/notes/note.txt
run msiexec /i "$(windows_path "$package/package.msi")" /qn "BRINDLEMOSS_NOTE=$(windows_path "$note")"
status=$?
check "custom_action.vbs: msiexec installs the package" equals "$status" 0
check "custom_action.vbs: the note it wrote, in UTF-8 behind its mark" \
    equals "$(od -An -c -N 12 "$note" 2>/dev/null | tr -s ' ')" " 357 273 277 I n s t a l l e d"
run msiexec /x "$(windows_path "$package/package.msi")" /qn
status=$?
check "custom_action.vbs: msiexec removes the package" equals "$status" 0

check "no surrogate served a call" no_surrogate "$tree/wineprefix"
finish "examples ($arch)"
