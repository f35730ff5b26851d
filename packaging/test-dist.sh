#!/bin/sh
# test-dist.sh <dist dir> <x64 tree> <x86 tree>
#
# Installs the release the two ways a Windows user would, each in a fresh
# Wine prefix of its own, and checks what each leaves behind: the zip
# (test-zip.sh), then the package (test-msi.sh), which compares its
# registry with what the zip's registration wrote.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/driver.sh"
need_arguments 3 "<dist dir> <x64 tree> <x86 tree>" $#
dist=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'end_prefix "$work/zip"; end_prefix "$work/msi"; rm -rf "$work"' EXIT

check "SHA256SUMS matches the zip and the package" sh -c 'cd "$1" && sha256sum --quiet -c SHA256SUMS' - "$dist"
for part in zip msi; do
    check "the $part's checks" sh "$root/packaging/test-$part.sh" "$dist" "$2" "$3" "$work"
done
finish "test-dist.sh"
