#!/bin/sh
# test-dist.sh <dist dir> <x64 tree> <x86 tree>
#
# Installs the release the ways a Windows user would, each in a fresh Wine
# prefix of its own, and checks what each leaves behind: the zip
# (test-zip.sh), then the package for 64-bit Windows (test-msi.sh), which
# compares its registry with what the zip's registration wrote, then the
# package for 32-bit Windows in a 32-bit prefix (test-msi-x86.sh), then
# both packages against the installer's validation rules (test-msi-rules.sh) and
# the winget manifests (test-winget.sh).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/driver.sh"
. "$root/packaging/checksums.sh"
need_arguments 3 "<dist dir> <x64 tree> <x86 tree>" $#
dist=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'end_prefix "$work/zip"; end_prefix "$work/msi"; end_prefix "$work/msi-x86"; rm -rf "$work"' EXIT

check "SHA256SUMS lists every file of the release and of its zip, and each matches" checksums_match "$dist" "$work/checksums"
for part in zip msi msi-x86 msi-rules winget; do
    check "the $part's checks" sh "$root/packaging/test-$part.sh" "$dist" "$2" "$3" "$work"
done
finish "test-dist.sh"
