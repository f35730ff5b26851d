#!/bin/sh
# make-msi.sh <x64|x86> <x64 tree> <x86 tree> <staged folder> <product version> <output.msi>
#
# Builds a per-machine installer package: x64, for 64-bit Windows, holds
# both DLLs; x86, for 32-bit Windows, the x86 DLL alone. The files are the
# release's as staged (<staged folder>/<arch>/Brindlemoss.dll, stripped and
# signed when the release is, and THIRD-PARTY-NOTICES.txt); the registry
# entries are what each DLL's own registration writes, captured by running
# it under Wine (in its tree's prefix) with the classes root redirected to a
# scratch key. The product version is a parameter so that the tests can
# build older and newer packages from the same DLLs; the files' version is
# always the DLLs' own.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/driver.sh"
. "$root/packaging/release_addresses.sh"
need_arguments 6 "<x64|x86> <x64 tree> <x86 tree> <staged folder> <product version> <output.msi>" $#
here=$root/packaging
package=$1
use_trees "$2" "$3"
staged=$4
version=$5
output=$6
case $package in
    x64) architectures="x64 x86" ;;
    x86) architectures="x86" ;;
    *) echo "make-msi.sh: the package is x64 or x86, not $package" >&2; exit 1 ;;
esac

release_addresses_valid || exit 1

# The times that the package records: the commit's, as for the zip.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct)}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

arguments=
file_version=
for architecture in $architectures; do
    tree=$(tree_of $architecture)
    mkdir -p "$work/$architecture"
    cp "$staged/$architecture/Brindlemoss.dll" "$staged/THIRD-PARTY-NOTICES.txt" "$work/$architecture/"
    # The cabinet records each file's time.
    touch -d "@$epoch" "$work/$architecture/Brindlemoss.dll" "$work/$architecture/THIRD-PARTY-NOTICES.txt"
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
    this_version=$(python3 "$here/dll_version.py" "$work/$architecture/Brindlemoss.dll")
    if [ -n "$file_version" ] && [ "$file_version" != "$this_version" ]; then
        echo "make-msi.sh: the DLLs' versions differ: $file_version and $this_version" >&2
        exit 1
    fi
    file_version=$this_version
done

# The guide beside the main folder's DLL, as the zip carries it.
mkdir -p "$work/guide"
cp -R "$staged/README.txt" "$staged/docs" "$work/guide/"
# The captured paths hold no spaces (mktemp's folder), so the word
# splitting of $arguments is safe.
# shellcheck disable=SC2086
python3 "$here/generate_wxs.py" --package "$package" --version "$version" $arguments \
    --publisher-url "${BRINDLEMOSS_PUBLISHER_URL:-}" --help-url "${BRINDLEMOSS_HELP_URL:-}" \
    --update-url "${BRINDLEMOSS_UPDATE_URL:-}" --output "$work/Brindlemoss.wxs"
# wixl takes Source paths relative to the current folder.
(cd "$work" && wixl -a "$package" -o Brindlemoss.msi Brindlemoss.wxs)
# wixl leaves the File table's versions empty (Windows Installer compares
# them when it replaces files in an upgrade) and their languages too, and
# hashes every file, while a hash is for unversioned files only (a
# versioned one is compared by its version); it gives the action that sets
# the install location the no-impersonation bit (2048), which only a
# deferred action may carry: 51 is an immediate property assignment.
for architecture in $architectures; do
    language=$(python3 "$here/dll_version.py" --language "$work/$architecture/Brindlemoss.dll")
    msibuild "$work/Brindlemoss.msi" -q "UPDATE File SET Version = '$file_version', Language = '$language' \
        WHERE File = 'Brindlemoss.$architecture.dll'"
    msibuild "$work/Brindlemoss.msi" -q "DELETE FROM MsiFileHash WHERE File_ = 'Brindlemoss.$architecture.dll'"
done
msibuild "$work/Brindlemoss.msi" -q "UPDATE CustomAction SET Type = 51 WHERE Type = 2099"
# The folders are public properties that an administrator may set; an
# install that elevates passes on only the properties named secure.
secure=$(msiinfo export "$work/Brindlemoss.msi" Property | tr -d '\r' | sed -n 's/^SecureCustomProperties\t//p')
folders=INSTALLFOLDER
[ "$package" = x86 ] || folders="$folders;INSTALLFOLDER32"
msibuild "$work/Brindlemoss.msi" -q \
    "UPDATE Property SET Value = '${secure:+$secure;}$folders' WHERE Property = 'SecureCustomProperties'"
package_code=$(msiinfo suminfo "$work/Brindlemoss.msi" | sed -n 's/^Revision number (UUID): //p')
python3 "$here/summary_times.py" "$work/Brindlemoss.msi" "$package_code" "$epoch"
cp "$work/Brindlemoss.msi" "$output"
