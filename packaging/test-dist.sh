#!/bin/sh
# test-dist.sh <dist dir> <x64 tree> <x86 tree>
#
# Installs the release the two ways a Windows user would, each in a fresh
# Wine prefix, and checks what each leaves behind:
#   zip: unpacked into a folder whose name has a space; each architecture's
#        DLL and assembly manifest pass the registration-free cases; install.cmd refuses
#        without elevation (staged: Wine's admin always passes the check),
#        registers from another current folder, twice; both script hosts
#        load their own DLL in-process and write and read a file;
#        uninstall.cmd (twice) leaves none of the keys.
#   msi: an older package, then this one (major upgrade), then the older
#        one again (refused); the registry equals what the zip's regsvr32
#        registration wrote, view by view, paths aside; the hosts work;
#        /x removes every file, folder and key.
set -u

if [ $# -ne 3 ]; then
    echo "usage: $0 <dist dir> <x64 tree> <x86 tree>" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
dist=$(cd "$1" && pwd)
tree_x64=$(cd "$2" && pwd)
tree_x86=$(cd "$3" && pwd)
zip=$(ls "$dist"/Brindlemoss-*-windows.zip)
msi=$(ls "$dist"/Brindlemoss-*-x64.msi)
version=${zip##*/Brindlemoss-}
version=${version%-windows.zip}

work=$(mktemp -d)
prefixes=
cleanup() {
    for prefix in $prefixes; do WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() { # check <description> <command...>: a case passes when the command does
    description=$1
    shift
    if "$@"; then echo "ok   $description"; else echo "FAIL $description"; failures=$((failures + 1)); fi
}

new_prefix() { # a fresh WoW64 prefix of its own
    prefix=$work/$1
    prefixes="$prefixes $prefix"
    BRINDLEMOSS_WINEPREFIX=$prefix "$tree_x64/wine-run" cmd /c exit >/dev/null 2>&1
}
run64() { BRINDLEMOSS_WINEPREFIX=$prefix "$tree_x64/wine-run" "$@"; }
run32() { BRINDLEMOSS_WINEPREFIX=$prefix "$tree_x86/wine-run" "$@"; }

# The script both hosts run: create by ProgID, write, read back.
cat >"$work/roundtrip.vbs" <<'VBS'
On Error Resume Next
Set file = CreateObject("Brindlemoss.BinaryFile")
If Err.Number <> 0 Then WScript.Echo "create failed " & Hex(Err.Number) : WScript.Quit 1
file.WriteString "C:\roundtrip\text.txt", "roundtrip", 1
If Err.Number <> 0 Then WScript.Echo "WriteString failed " & Hex(Err.Number) : WScript.Quit 1
bytes = file.Read("C:\roundtrip\text.txt")
If Err.Number <> 0 Then WScript.Echo "Read failed " & Hex(Err.Number) : WScript.Quit 1
file.Write "C:\roundtrip\copy.bin", bytes
If Err.Number <> 0 Then WScript.Echo "Write failed " & Hex(Err.Number) : WScript.Quit 1
Set fso = CreateObject("Scripting.FileSystemObject")
WScript.Echo "ok " & fso.GetFile("C:\roundtrip\copy.bin").Size
VBS
script='Z:'$(printf '%s' "$work/roundtrip.vbs" | tr / '\\')

# host_loads <run64|run32> <dll folder, Windows>: the host writes and reads
# the file, and its own process loaded the DLL from that folder (COM would
# otherwise hand the call to a surrogate of the other architecture).
host_loads() {
    output=$(WINEDEBUG=+loaddll "$1" cscript //nologo "$script" 2>"$work/loaddll" | tr -d '\r')
    # "ok", the 3-byte mark and 9 bytes of text.
    [ "$output" = "ok 12" ] || { echo "     $1 printed: $output"; return 1; }
    # Wine's trace doubles each back-slash of a name; with them single, the
    # names compare as Windows writes them. Each line starts with the id of
    # its process: the host's is the one that loaded cscript.exe.
    sed 's/\\\\/\\/g' "$work/loaddll" >"$work/loaddll.plain"
    host_pid=$(grep -i 'Loaded L"C:.windows.sys[a-z0-9]*.cscript\.exe"' "$work/loaddll.plain" | head -n 1 | cut -d: -f1)
    [ -n "$host_pid" ] || { echo "     no load of cscript.exe in the trace"; return 1; }
    grep "^$host_pid:" "$work/loaddll.plain" | grep -qiF "Loaded L\"$2\\Brindlemoss.dll\"" ||
        { echo "     the host did not load $2\\Brindlemoss.dll:"; grep -i 'brindlemoss' "$work/loaddll.plain" | sed 's/^/     /'; return 1; }
    ! grep -q -i 'dllhost' "$work/loaddll.plain"
}

# The keys each registration writes, both views, as `reg query /s` shows
# them, with the DLLs' folders replaced by their architecture's name.
keys="CLSID\\{93518408-16BA-4D25-A15C-3C717480753C} Interface\\{36789F77-34A2-4205-8190-4F117DDECF13}
TypeLib\\{E8AEF479-D23C-49C2-9D58-F0D974E71769} AppID\\{F9C2582F-9A93-43F0-93DF-7145CC7E1219}
AppID\\Brindlemoss.DLL Brindlemoss.BinaryFile Brindlemoss.BinaryFile.1"
registry_snapshot() { # registry_snapshot <x64 folder> <x86 folder>
    for view in run64 run32; do
        for key in $keys; do
            echo "== $view $key"
            "$view" reg query "HKCR\\$key" /s 2>/dev/null | tr -d '\r' | sed -e '/^$/d' -e '/^reg: /d'
        done
    done | python3 -c '
import sys
x64, x86 = sys.argv[1].lower(), sys.argv[2].lower()
for line in sys.stdin:
    line = line.rstrip("\n")
    lowered = line.lower()
    for folder, name in ((x64, "<x64>"), (x86, "<x86>")):
        at = lowered.find(folder)
        while at >= 0:
            line = line[:at] + name + line[at + len(folder):]
            lowered = line.lower()
            at = lowered.find(folder)
    print(line.lower())
' "$1" "$2"
}
registry_empty() { ! registry_snapshot x y | grep -v '^== ' | grep -q .; }

echo "== zip: $zip"
check "SHA256SUMS matches the zip and the package" sh -c "cd '$dist' && sha256sum --quiet -c SHA256SUMS"

new_prefix zip
folder="$prefix/drive_c/Brindlemoss $version"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$folder"
# The shipped DLLs and manifests, unregistered: the registration-free cases
# of each architecture, run on the unpacked folders with the tree's clients,
# in prefixes and a work folder of their own.
unregistered() { # unregistered <x64|x86> <tree>
    sh "$here/../tests/registration_free/run.sh" "$2" "$1" "$folder/$1" "$2/tests/registration_free" \
        "$work/registration-free-$1" >"$work/registration-free-$1.log" 2>&1
    status=$?
    [ $status -eq 0 ] || sed 's/^/     /' "$work/registration-free-$1.log"
    [ $status -eq 0 ]
}
for architecture in x64 x86; do
    check "the zip's $architecture\\ holds the DLL and its assembly manifest" \
        test -f "$folder/$architecture/Brindlemoss.dll" -a -f "$folder/$architecture/Brindlemoss.BinaryFile.manifest"
done
# The client manifest that README.txt shows must name the assembly that ships.
readme_names_assembly() {
    identity=$(tr -d '\r' <"$folder/x64/Brindlemoss.BinaryFile.manifest" | grep -o '<assemblyIdentity [^>]*>' | head -n 1)
    shipped=$(printf '%s' "$identity" | sed -n 's/.* version="\([^"]*\)".*/\1/p')
    [ -n "$shipped" ] && tr -d '\r' <"$folder/README.txt" | grep -A1 'name="Brindlemoss.BinaryFile"' | grep -qF "version=\"$shipped\""
}
check "README.txt's client manifest names the shipped assembly's version" readme_names_assembly
check "the zip's x64\\ DLL and manifest work without registration" unregistered x64 "$tree_x64"
check "the zip's x86\\ DLL and manifest work without registration" unregistered x86 "$tree_x86"

install="C:\\Brindlemoss $version\\install.cmd"
uninstall="C:\\Brindlemoss $version\\uninstall.cmd"
x64_folder="C:\\Brindlemoss $version\\x64"
x86_folder="C:\\Brindlemoss $version\\x86"

refused() {
    output=$(BRINDLEMOSS_ELEVATION_CHECK="cmd /c exit 2" run64 cmd /c "$1" 2>&1)
    status=$?
    [ $status -eq 5 ] && printf "%s\n" "$output" | grep -q "Run as administrator" && registry_empty
}
check "install.cmd refuses without elevation, says how, registers nothing" refused "$install"
check "uninstall.cmd refuses without elevation" refused "$uninstall"

installs() {
    output=$(cd / && run64 cmd /c "$install" 2>&1)
    status=$?
    printf "%s\n" "$output" | sed 's/^/     /'
    [ $status -eq 0 ] && printf "%s\n" "$output" | grep -q "^x64: registered .*(code 0)" &&
        printf "%s\n" "$output" | grep -q "^x86: registered .*(code 0)"
}
check "install.cmd registers both DLLs from another current folder" installs
check "install.cmd again succeeds" installs
check "the 64-bit script host loads x64\\Brindlemoss.dll and writes and reads" host_loads run64 "$x64_folder"
check "the 32-bit script host loads x86\\Brindlemoss.dll and writes and reads" host_loads run32 "$x86_folder"
registry_snapshot "$x64_folder" "$x86_folder" >"$work/zip.registry"
check "the registration writes keys in both views" grep -q -F '<x86>\brindlemoss.dll' "$work/zip.registry"

uninstalls() {
    output=$(run64 cmd /c "$uninstall" 2>&1)
    status=$?
    printf "%s\n" "$output" | sed 's/^/     /'
    [ $status -eq 0 ] && registry_empty
}
check "uninstall.cmd removes every key" uninstalls
check "uninstall.cmd again succeeds" uninstalls

echo "== msi: $msi"
new_prefix msi
older=$work/older.msi
# Its output is shown only when it fails: the checks below then fail too.
if ! sh "$here/make-msi.sh" "$tree_x64" "$tree_x86" 0.9.0 "$older" >"$work/older.log" 2>&1; then
    echo "     making the older package failed:"
    sed 's/^/     /' "$work/older.log"
fi
msi_windows='Z:'$(printf '%s' "$msi" | tr / '\\')
older_windows='Z:'$(printf '%s' "$older" | tr / '\\')
product_code() { python3 -c 'import sys, uuid; sys.path.insert(0, sys.argv[1]); import generate_wxs as g; print(str(uuid.uuid5(g.PRODUCT_NAMESPACE, sys.argv[2])).upper())' "$here" "$1"; }
installed() { run64 reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{$(product_code "$1")}" >/dev/null 2>&1; }
program_files="$prefix/drive_c/Program Files/Brindlemoss"
program_files_x86="$prefix/drive_c/Program Files (x86)/Brindlemoss"

check "an older package installs" run64 msiexec /i "$older_windows" /qn
check "the older version is registered as installed" installed 0.9.0
check "this package upgrades it" run64 msiexec /i "$msi_windows" /qn
upgraded() { installed "$version" && ! installed 0.9.0; }
check "only the new version is installed after the upgrade" upgraded
# Wine's installer logs no text of a failed launch condition in quiet mode,
# so the message is checked where it lives, in the older package's
# LaunchCondition table under the downgrade condition, and the refusal in
# the log: the downgrade found the new product and the launch conditions
# failed.
downgrade_refused() {
    run64 msiexec /i "$older_windows" /qn /l*v 'C:\downgrade.log' >/dev/null 2>&1 && return 1
    iconv -f utf-16le -t utf-8 "$prefix/drive_c/downgrade.log" 2>/dev/null | tr -d '\r' >"$work/downgrade.log" &&
        grep -q 'Logging started' "$work/downgrade.log" ||
        tr -d '\r\000' <"$prefix/drive_c/downgrade.log" >"$work/downgrade.log"
    msiinfo export "$older" LaunchCondition | tr -d '\r' |
        grep -qF "$(printf 'NOT WIX_DOWNGRADE_DETECTED\tA newer version of Brindlemoss is already installed.')" &&
        grep -qF "WIX_DOWNGRADE_DETECTED = {$(product_code "$version")}" "$work/downgrade.log" &&
        grep -q 'Action ended .*LaunchConditions\. Return value 0\.' "$work/downgrade.log" &&
        upgraded
}
check "the older package is refused with the message, leaving the new one" downgrade_refused
check "the files are in Program Files and Program Files (x86)" \
    test -f "$program_files/Brindlemoss.dll" -a -f "$program_files_x86/Brindlemoss.dll"
check "the installed DLLs are the zip's" sh -c "unzip -p '$zip' x64/Brindlemoss.dll | cmp -s - '$program_files/Brindlemoss.dll' &&
    unzip -p '$zip' x86/Brindlemoss.dll | cmp -s - '$program_files_x86/Brindlemoss.dll'"
registry_snapshot 'C:\Program Files\Brindlemoss' 'C:\Program Files (x86)\Brindlemoss' >"$work/msi.registry"
same_registry() { diff "$work/zip.registry" "$work/msi.registry" | sed 's/^/     /'; cmp -s "$work/zip.registry" "$work/msi.registry"; }
check "the package writes what regsvr32 wrote, view by view" same_registry
check "the 64-bit script host loads the installed x64 DLL" host_loads run64 'C:\Program Files\Brindlemoss'
check "the 32-bit script host loads the installed x86 DLL" host_loads run32 'C:\Program Files (x86)\Brindlemoss'
removed() {
    run64 msiexec /x "$msi_windows" /qn || return 1
    [ ! -e "$program_files" ] && [ ! -e "$program_files_x86" ] && registry_empty && ! installed "$version"
}
check "/x removes every file, folder and key" removed

[ $failures -eq 0 ] && echo "test-dist.sh: all passed" || echo "test-dist.sh: $failures failed"
[ $failures -eq 0 ]
