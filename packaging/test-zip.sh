#!/bin/sh
# test-zip.sh <dist dir> <x64 tree> <x86 tree> <work folder>
#
# Installs the release's zip as a user would, in a fresh Wine prefix, and
# checks what it leaves behind: unpacked into a folder whose name has a
# space, each architecture's DLL and assembly manifest pass the
# registration-free cases; install.cmd refuses without elevation (staged:
# Wine's admin always passes the check), registers from another current
# folder, twice; both script hosts load their own DLL in-process and write
# and read a file; uninstall.cmd (twice) leaves none of the keys. Then
# test-install-scripts.sh, in the same prefix.
#
# What the registration wrote is left in <work folder>/zip.registry, where
# test-msi.sh compares the package's registry with it.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/driver.sh"
release_test_arguments "$@"
export BRINDLEMOSS_WINEPREFIX="$work/zip"

say "== zip: $zip"
booted_prefix "$BRINDLEMOSS_WINEPREFIX" x64
folder="$BRINDLEMOSS_WINEPREFIX/drive_c/Brindlemoss $version"
unzip -q "$zip" -d "$folder"
# The shipped DLLs and manifests, unregistered: the registration-free cases
# of each architecture, run on the unpacked folders with the tree's clients,
# in prefixes and a work folder of their own.
unregistered() { # unregistered <x64|x86>
    sh "$root/tests/registration_free/run.sh" "$(tree_of "$1")" "$1" "$folder/$1" \
        "$(tree_of "$1")/tests/registration_free" "$work/registration-free-$1" >"$work/registration-free-$1.log" 2>&1
    status=$?
    [ $status -eq 0 ] || sed 's/^/     /' "$work/registration-free-$1.log"
    [ $status -eq 0 ]
}
for architecture in x64 x86; do
    check "the zip's $architecture\\ holds the DLL and its assembly manifest" \
        test -f "$folder/$architecture/Brindlemoss.dll" -a -f "$folder/$architecture/Brindlemoss.BinaryFile.manifest"
done
# The client manifest that the guide shows must name the assembly that ships.
readme_names_assembly() {
    identity=$(tr -d '\r' <"$folder/x64/Brindlemoss.BinaryFile.manifest" | grep -o '<assemblyIdentity [^>]*>' | head -n 1)
    shipped=$(printf '%s' "$identity" | sed -n 's/.* version="\([^"]*\)".*/\1/p')
    [ -n "$shipped" ] && tr -d '\r' <"$folder/docs/registration-free.html" | sed 's/&quot;/"/g' |
        grep 'name="Brindlemoss.BinaryFile"' | grep -qF "version=\"$shipped\""
}
check "the guide's client manifest names the shipped assembly's version" readme_names_assembly
check "the zip carries the guide: README.txt and docs\\index.html" test -f "$folder/README.txt" -a -f "$folder/docs/index.html"
# The history has a section for the version being released, and the
# notices name the libraries that every link of the DLLs pulls in.
check "CHANGELOG.md has a section for version $version" grep -q "^## \[$version\] - " "$folder/CHANGELOG.md"
for library in libstdc++ libgcc winpthreads "mingw-w64's C runtime"; do
    check "THIRD-PARTY-NOTICES.txt names $library, with its licence" \
        sh -c 'grep -q "^[0-9]*\. .*$2" "$1" && grep -q "^Licence of: .*$2" "$1"' - "$folder/THIRD-PARTY-NOTICES.txt" "$library"
done
check "the zip's x64\\ DLL and manifest work without registration" unregistered x64
check "the zip's x86\\ DLL and manifest work without registration" unregistered x86

install="C:\\Brindlemoss $version\\install.cmd"
uninstall="C:\\Brindlemoss $version\\uninstall.cmd"
x64_folder="C:\\Brindlemoss $version\\x64"
x86_folder="C:\\Brindlemoss $version\\x86"

refused() {
    output=$(BRINDLEMOSS_ELEVATION_CHECK="cmd /c exit 2" run_as x64 cmd /c "$1" 2>&1 </dev/null)
    status=$?
    [ $status -eq 5 ] && printf "%s\n" "$output" | grep -q "Run as administrator" && registration_empty
}
check "install.cmd refuses without elevation, says how, registers nothing" refused "$install"
check "uninstall.cmd refuses without elevation" refused "$uninstall"

installs() {
    output=$(cd / && run_as x64 cmd /c "$install" 2>&1 </dev/null)
    status=$?
    printf "%s\n" "$output" | sed 's/^/     /'
    [ $status -eq 0 ] && printf "%s\n" "$output" | grep -q "^x64: registered .*(code 0)" &&
        printf "%s\n" "$output" | grep -q "^x86: registered .*(code 0)"
}
check "install.cmd registers both DLLs from another current folder" installs
check "install.cmd again succeeds" installs
check "the 64-bit script host loads x64\\Brindlemoss.dll and writes and reads" \
    roundtrip_in_host x64 "$x64_folder" "$work/zip-x64.trace"
check "the 32-bit script host loads x86\\Brindlemoss.dll and writes and reads" \
    roundtrip_in_host x86 "$x86_folder" "$work/zip-x86.trace"
registration_snapshot "$x64_folder" "$x86_folder" >"$work/zip.registry"
check "the registration writes keys in both views" grep -q -F '<x86>\brindlemoss.dll' "$work/zip.registry"

uninstalls() {
    output=$(run_as x64 cmd /c "$uninstall" 2>&1 </dev/null)
    status=$?
    printf "%s\n" "$output" | sed 's/^/     /'
    [ $status -eq 0 ] && registration_empty
}
check "uninstall.cmd removes every key" uninstalls
check "uninstall.cmd again succeeds" uninstalls

# The scripts on their own terms: double-clicked or not, refused, failing,
# from a folder whose name batch files trip over; in this prefix.
check "install.cmd and uninstall.cmd in every way they are started" \
    sh "$root/packaging/test-install-scripts.sh" "$x64" "$x86" "$folder" "$work"

stop_wine x64
finish "zip"
