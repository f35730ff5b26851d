#!/bin/sh
# make-dist.sh <x64 tree> <x86 tree> <dist dir>
#
# Writes the release into <dist dir>: Brindlemoss-<version>-windows.zip
# (each architecture's DLL, type library and assembly manifest, the scripts,
# the header and the examples, the history of versions and the notices of
# the libraries linked into the DLLs), Brindlemoss-<version>-x64.msi (for
# 64-bit Windows: both DLLs), Brindlemoss-<version>-x86.msi (for 32-bit
# Windows) and SHA256SUMS (packaging/checksums.sh). The version is the project's (CMakeLists.txt),
# read from the trees' caches; it must be the one in the DLLs' version
# resources too. Times in the zip and the packages are the commit's
# (SOURCE_DATE_EPOCH, when set, wins).
#
# When the environment names the publisher's certificate (see signing.sh),
# the DLLs are signed once stripped, before the zip and the packages take
# them, each package before the checksums are written, and the checksum
# list is signed into SHA256SUMS.p7s.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/driver.sh"
. "$root/packaging/signing.sh"
. "$root/packaging/guide.sh"
. "$root/packaging/checksums.sh"
. "$root/packaging/release_addresses.sh"
need_arguments 3 "<x64 tree> <x86 tree> <dist dir>" $#
here=$root/packaging
use_trees "$1" "$2"
dist=$3

project_version() { sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"; }
version=$(project_version "$x64")
if [ -z "$version" ] || [ "$version" != "$(project_version "$x86")" ]; then
    echo "make-dist.sh: the trees do not agree on the project's version" >&2
    exit 1
fi
for tree in "$x64" "$x86"; do
    file_version=$(python3 "$here/dll_version.py" "$tree/bin/Brindlemoss.dll")
    if [ "$file_version" != "$version.0" ]; then
        echo "make-dist.sh: $tree/bin/Brindlemoss.dll is version $file_version, not $version" >&2
        exit 1
    fi
done
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}
export SOURCE_DATE_EPOCH
# Asked before anything is made: an address that is no web address stops here.
release_addresses_valid || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Asked before anything is made: a certificate named wrongly stops here.
signed=no
if signing_requested "$work/signing" "$x64/bin/Brindlemoss.dll"; then signed=yes; fi
stage=$work/zip

for architecture in x64 x86; do
    tree=$(tree_of $architecture)
    mkdir -p "$stage/$architecture"
    # Copies are stripped; the build tree keeps the DLL with its symbols.
    "$(tool_prefix_of $architecture)-strip" -o "$stage/$architecture/Brindlemoss.dll" "$tree/bin/Brindlemoss.dll"
    # Signed or not, the same DLL: padded and checksummed as signing would.
    python3 "$here/pe_align.py" "$stage/$architecture/Brindlemoss.dll"
    [ $signed = no ] || sign_file "$stage/$architecture/Brindlemoss.dll"
    cp "$tree/type_library/Brindlemoss.tlb" "$stage/$architecture/Brindlemoss.tlb"
    # Beside its DLL, for use without registration; it names the DLL by
    # its file name alone, so the two must stay together.
    cp "$tree/bin/Brindlemoss.BinaryFile.manifest" "$stage/$architecture/Brindlemoss.BinaryFile.manifest"
done
mkdir -p "$stage/include" "$stage/examples"
crlf "$root/include/Brindlemoss.h" "$stage/include/Brindlemoss.h"
for example in demo.vbs example.js base64.js custom_action.vbs client.c client.cpp; do
    crlf "$root/examples/$example" "$stage/examples/$example"
done
# The scripts' own steps, then those they share; the class's identifier is
# the header's.
for script in install uninstall; do
    sed "s/@CLSID_BinaryFile@/$clsid/g" "$here/$script.cmd.in" "$here/install_scripts.cmd.in" >"$work/$script.cmd"
    if grep -q '@[A-Za-z_]*@' "$work/$script.cmd"; then
        echo "make-dist.sh: $script.cmd.in names a value that is not filled in" >&2
        exit 1
    fi
    crlf "$work/$script.cmd" "$stage/$script.cmd"
done
stage_guide "$root" "$stage" "$version"
crlf "$root/CHANGELOG.md" "$stage/CHANGELOG.md"
# What the links of the two DLLs pulled in, each library with its licence.
write_notices "$version" "$stage/THIRD-PARTY-NOTICES.txt"
for license in LICENSE LICENSE.txt COPYING; do
    if [ -f "$root/$license" ]; then crlf "$root/$license" "$stage/LICENSE"; break; fi
done

mkdir -p "$dist"
zip=Brindlemoss-$version-windows.zip
# An earlier version's release in the same folder goes: the tests find the
# release by its name's pattern.
rm -f "$dist"/Brindlemoss-*-windows.zip "$dist"/Brindlemoss-*.msi "$dist/SHA256SUMS" "$dist/SHA256SUMS.p7s"
rm -rf "$dist/winget"
python3 "$here/make_zip.py" "$dist/$zip" "$stage"
files=$zip
for package in x64 x86; do
    msi=Brindlemoss-$version-$package.msi
    sh "$here/make-msi.sh" $package "$x64" "$x86" "$stage" "$version" "$dist/$msi"
    [ $signed = no ] || sign_file "$dist/$msi"
    files="$files $msi"
done
# winget's manifests name the packages where the publisher puts them, so
# they are written only when told where that is.
if [ -n "${BRINDLEMOSS_RELEASE_URL:-}" ]; then
    license=
    [ ! -f "$stage/LICENSE" ] || license="--license=$stage/LICENSE"
    python3 "$here/winget_manifests.py" --release-url "$BRINDLEMOSS_RELEASE_URL" \
        --x64 "$dist/Brindlemoss-$version-x64.msi" --x86 "$dist/Brindlemoss-$version-x86.msi" \
        --output "$dist/winget" ${license:+"$license"}
    files="$files $(cd "$dist" && printf 'winget/%s ' $(ls winget))"
    echo "make-dist.sh: wrote winget manifests for $BRINDLEMOSS_RELEASE_URL in $dist/winget"
else
    echo "make-dist.sh: no winget manifests: BRINDLEMOSS_RELEASE_URL, the release's web address, is not set"
fi
# The names hold no spaces.
# shellcheck disable=SC2086
write_checksums "$dist" "$stage" $files
[ $signed = no ] || sign_checksums "$dist/SHA256SUMS"
[ $signed = no ] || echo "make-dist.sh: signed the DLLs, the packages and SHA256SUMS (SHA256SUMS.p7s)"
echo "make-dist.sh: wrote $(printf "$dist/%s, " $files)and $dist/SHA256SUMS"
