"""The rules of winget's published manifest schema (version, installer and
defaultLocale manifests) for the fields that this release uses, as the
schema states them, and the manifest version the release writes."""
import re

MANIFEST_VERSION = "1.10.0"

# Patterns.
PACKAGE_IDENTIFIER = re.compile(r'^[^.\s\\/:*?"<>|\x01-\x1f]{1,32}(\.[^.\s\\/:*?"<>|\x01-\x1f]{1,32}){1,7}$')
PACKAGE_VERSION = re.compile(r'^[^\\/:*?"<>|\x01-\x1f]+$')
LOCALE = re.compile(r"^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$")
_PART = r"(0|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])"
MANIFEST_VERSION_PATTERN = re.compile(rf"^{_PART}(\.{_PART}){{2}}$")
URL = re.compile(r"^([Hh][Tt][Tt][Pp][Ss]?)://.+$")
# The schema takes either case; the release writes upper case, as winget's
# own tools do, and holds itself to that.
SHA256 = re.compile(r"^[0-9A-F]{64}$")
# The schema asks only 1 to 255 characters; an MSI's product code is a GUID
# in braces, and winget matches it against the installed product's.
PRODUCT_CODE = re.compile(r"^\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}$")

# Allowed values.
ARCHITECTURES = {"x86", "x64", "arm", "arm64", "neutral"}
OS_ARCHITECTURES = {"x86", "x64", "arm", "arm64"}
INSTALLER_TYPES = {"msix", "msi", "appx", "exe", "zip", "inno", "nullsoft", "wix", "burn", "pwa", "portable"}
SCOPES = {"user", "machine"}
UPGRADE_BEHAVIORS = {"install", "uninstallPrevious", "deny"}
INSTALL_MODES = {"interactive", "silent", "silentWithProgress"}

# Lengths (least, most) of strings.
LENGTHS = {
    "PackageIdentifier": (1, 128),
    "PackageVersion": (1, 128),
    "PackageLocale": (1, 20),
    "DefaultLocale": (1, 20),
    "Publisher": (2, 256),
    "PackageName": (2, 256),
    "License": (3, 512),
    "Copyright": (3, 512),
    "ShortDescription": (3, 256),
    "Description": (3, 10000),
    "Moniker": (1, 40),
    "InstallerUrl": (1, 2048),
    "PublisherUrl": (1, 2048),
    "PublisherSupportUrl": (1, 2048),
    "PackageUrl": (1, 2048),
    "ReleaseNotesUrl": (1, 2048),
    "ProductCode": (1, 255),
}
SWITCH_LENGTH = (1, 512)
INSTALLERS = (1, 1024)

# Each manifest's required fields and, of the fields it may have, those
# that a manifest of this release may use.
REQUIRED = {
    "version": ["PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType", "ManifestVersion"],
    "installer": ["PackageIdentifier", "PackageVersion", "Installers", "ManifestType", "ManifestVersion"],
    "defaultLocale": ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PackageName",
                      "License", "ShortDescription", "ManifestType", "ManifestVersion"],
}
KNOWN = {
    "version": set(REQUIRED["version"]),
    "installer": set(REQUIRED["installer"]) | {"InstallerType", "Scope", "InstallModes", "InstallerSwitches",
                                               "UpgradeBehavior", "MinimumOSVersion", "InstallerLocale"},
    "defaultLocale": set(REQUIRED["defaultLocale"]) | {"PublisherUrl", "PublisherSupportUrl", "PackageUrl",
                                                       "Copyright", "Description", "Moniker", "Tags",
                                                       "ReleaseNotesUrl"},
}
INSTALLER_REQUIRED = ["Architecture", "InstallerUrl", "InstallerSha256"]
INSTALLER_KNOWN = set(INSTALLER_REQUIRED) | {"InstallerType", "Scope", "ProductCode", "UnsupportedOSArchitectures",
                                             "InstallerSwitches", "InstallModes", "UpgradeBehavior",
                                             "InstallerLocale"}
SWITCHES = {"Silent", "SilentWithProgress", "Interactive", "InstallLocation", "Log", "Upgrade", "Custom", "Repair"}
URL_FIELDS = {"InstallerUrl", "PublisherUrl", "PublisherSupportUrl", "PackageUrl", "ReleaseNotesUrl"}
