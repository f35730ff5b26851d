#!/bin/sh
# make-msi.sh <x64 tree> <x86 tree> <product version> <output.msi>
#
# Builds the per-machine installer package from the two build trees: the
# stripped DLLs, and the registry entries that each DLL's own registration
# writes, captured by running it under Wine (in the tree's prefix) with the
# classes root redirected to a scratch key. The product version is a
# parameter so that the tests can build older and newer packages from the
# same DLLs; the files' version is always the DLLs' own.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/driver.sh"
need_arguments 4 "<x64 tree> <x86 tree> <product version> <output.msi>" $#
here=$root/packaging
use_trees "$1" "$2"
version=$3
output=$4

# The times that the package records: the commit's, as for the zip.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct)}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

arguments=
for architecture in x64 x86; do
    tree=$(tree_of $architecture)
    mkdir -p "$work/$architecture"
    "$(tool_prefix_of $architecture)-strip" -o "$work/$architecture/Brindlemoss.dll" "$tree/bin/Brindlemoss.dll"
    # The cabinet records each file's time.
    touch -d "@$epoch" "$work/$architecture/Brindlemoss.dll"
    # The tree's own build of the capture: the DLL's architecture, so that
    # registration sees the pointer size and type-library platform that
    # regsvr32 of that architecture gives it.
    capture=$tree/packaging/capture_registration.exe
    if [ ! -f "$capture" ]; then
        echo "make-msi.sh: $capture is missing: build $tree first" >&2
        exit 1
    fi
    dll=$(windows_path "$work/$architecture/Brindlemoss.dll")
    run_as $architecture "$(windows_path "$capture")" "$dll" \
        "$(windows_path "$work/$architecture.registration")"
    arguments="$arguments --$architecture $work/$architecture.registration $dll"
    file_version=$(python3 "$here/dll_version.py" "$work/$architecture/Brindlemoss.dll")
    eval "file_version_$architecture=\$file_version"
done
# The notices of the libraries linked into the DLLs, beside each DLL.
write_notices "$version" "$work/notices.txt"
for architecture in x64 x86; do
    cp "$work/notices.txt" "$work/$architecture/THIRD-PARTY-NOTICES.txt"
    touch -d "@$epoch" "$work/$architecture/THIRD-PARTY-NOTICES.txt"
done
if [ "$file_version_x64" != "$file_version_x86" ]; then
    echo "make-msi.sh: the DLLs' versions differ: $file_version_x64 and $file_version_x86" >&2
    exit 1
fi

# The captured paths hold no spaces (mktemp's folder), so the word
# splitting of $arguments is safe.
# shellcheck disable=SC2086
python3 "$here/generate_wxs.py" --version "$version" $arguments --output "$work/Brindlemoss.wxs"
# wixl takes Source paths relative to the current folder.
(cd "$work" && wixl -a x64 -o Brindlemoss.msi Brindlemoss.wxs)
# wixl leaves the File table's versions empty; Windows Installer compares
# them when it replaces files in an upgrade.
for architecture in x64 x86; do
    msibuild "$work/Brindlemoss.msi" -q \
        "UPDATE File SET Version = '$file_version_x64' WHERE File = 'Brindlemoss.$architecture.dll'"
done
package_code=$(msiinfo suminfo "$work/Brindlemoss.msi" | sed -n 's/^Revision number (UUID): //p')
python3 "$here/summary_times.py" "$work/Brindlemoss.msi" "$package_code" "$epoch"
cp "$work/Brindlemoss.msi" "$output"
