#!/bin/sh
# test-winget.sh <dist dir> <x64 tree> <x86 tree> <work folder>
#
# The winget manifests of the release's packages, written for an address
# of the test's own, pass the rules of winget's schema (check_winget.py)
# and name the packages' own hashes and product codes; each rule fails on a
# copy with its fault planted. The release that make-dist.sh wrote holds
# manifests only when it was given BRINDLEMOSS_RELEASE_URL.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/driver.sh"
release_test_arguments "$@"
dist=$(dirname "$msi")
here=$root/packaging
url=https://downloads.example/brindlemoss/$version
manifests=$work/winget
say "== winget manifests"

valid() { python3 "$here/check_winget.py" "$1" >"$work/winget.log" 2>&1 || { sed 's/^/     /' "$work/winget.log"; return 1; }; }
if [ -n "${BRINDLEMOSS_RELEASE_URL:-}" ]; then
    check "the release's manifests pass winget's schema" valid "$dist/winget"
else
    check "the release, given no address, holds no manifests" test ! -e "$dist/winget"
fi

rm -rf "$manifests"
python3 "$here/winget_manifests.py" --release-url "$url/" --x64 "$msi" --x86 "$msi_x86" --output "$manifests"
for file in "$manifests"/*.yaml; do say "     -- ${file##*/}"; sed 's/^/     /' "$file"; done
check "the manifests pass winget's schema" valid "$manifests"
installer=$manifests/Brindlemoss.BinaryFile.installer.yaml
# <package> <architecture>: the entry of that architecture names the
# package's address, its SHA-256 and its product code.
names_package() {
    _code=$(msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p')
    _hash=$(sha256sum "$1" | cut -d' ' -f1 | tr '[:lower:]' '[:upper:]')
    grep -A4 "^- Architecture: '$2'" "$installer" >"$work/entry.yaml"
    grep -qxF "  InstallerUrl: '$url/${1##*/}'" "$work/entry.yaml" &&
        grep -qxF "  InstallerSha256: '$_hash'" "$work/entry.yaml" &&
        grep -qxF "  ProductCode: '$_code'" "$work/entry.yaml"
}
check "the x64 installer is the x64 package, its hash and product code" names_package "$msi" x64
check "the x86 installer is the x86 package, its hash and product code" names_package "$msi_x86" x86
check "the installers are msi, per machine, of the release's version" \
    sh -c 'grep -qx "InstallerType: '\''msi'\''" "$1" && grep -qx "Scope: '\''machine'\''" "$1" &&
        grep -qx "PackageVersion: '\''$2'\''" "$1"' - "$installer" "$version"
check "the licence says the release states none" \
    grep -q "^License: 'The release states no licence for Brindlemoss itself" "$manifests"/*.locale.en-US.yaml

# <file's end> <what the fault line names> <fault> <sed script>
long=$(printf '%0257d' 0)
planted_fails() {
    rm -rf "$work/planted" && cp -r "$manifests" "$work/planted"
    _file=$(ls "$work/planted"/*"$1")
    sed -i "$3" "$_file"
    cmp -s "$_file" "$manifests/${_file##*/}" && { say "     the fault was not planted"; return 1; }
    python3 "$here/check_winget.py" "$work/planted" >"$work/winget.log" 2>&1 && return 1
    grep -q "$2" "$work/winget.log" && return 0
    sed 's/^/     /' "$work/winget.log"
    return 1
}
while IFS='|' read -r file field fault script; do
    check "the check fails on $fault" planted_fails "$file" "$field" "$script"
done <<PLANTED
.installer.yaml|InstallerSha256|a hash in lower case|s/InstallerSha256: '\(.*\)'/InstallerSha256: '\L\1'/
.installer.yaml|InstallerSha256|a hash of 63 digits|0,/InstallerSha256: './s//InstallerSha256: '/
.installer.yaml|ProductCode|a product code without braces|s/ProductCode: '{\(.*\)}'/ProductCode: '\1'/
.installer.yaml|Architecture|the architecture amd64|0,/Architecture: 'x64'/s//Architecture: 'amd64'/
.installer.yaml|InstallerType|the installer type msiexec|s/InstallerType: 'msi'/InstallerType: 'msiexec'/
.installer.yaml|Scope|the scope system|s/Scope: 'machine'/Scope: 'system'/
.installer.yaml|InstallerUrl|an address that is not http|0,/InstallerUrl: 'https:/s//InstallerUrl: 'ftp:/
.installer.yaml|InstallerUrl|an installer without its address|0,/^  InstallerUrl:/{/^  InstallerUrl:/d}
.installer.yaml|Installers|no installers|/^Installers:/,/^ManifestType/{/^ManifestType/!d}
.installer.yaml|UnsupportedOSArchitectures|an unsupported architecture neutral|s/^  - 'arm64'/  - 'neutral'/
.installer.yaml|Silent|an unknown switch|s/^  InstallLocation:/  Silently:/
.locale.en-US.yaml|License|no licence|/^License:/d
.locale.en-US.yaml|ShortDescription|a description of 257 characters|s/^ShortDescription: '.*'/ShortDescription: '$long'/
.locale.en-US.yaml|Publisher|a publisher of one letter|s/^Publisher: '.*'/Publisher: 'B'/
.locale.en-US.yaml|defaultlocale|the manifest type in lower case|s/ManifestType: 'defaultLocale'/ManifestType: 'defaultlocale'/
.locale.en-US.yaml|PackageLocale|a locale en_US|s/PackageLocale: 'en-US'/PackageLocale: 'en_US'/
BinaryFile.yaml|PackageIdentifier|an identifier of one part|s/'Brindlemoss.BinaryFile'/'Brindlemoss'/
BinaryFile.yaml|PackageVersion|a version with a slash|s/PackageVersion: '\(.*\)'/PackageVersion: '\1\/2'/
BinaryFile.yaml|ManifestVersion|the manifest version 1.10|s/ManifestVersion: '.*'/ManifestVersion: '1.10'/
BinaryFile.yaml|Moniker|a field the version manifest lacks|\$a Moniker: 'brindlemoss'
PLANTED
finish "winget"
