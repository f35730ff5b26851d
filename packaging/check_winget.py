#!/usr/bin/env python3
"""check_winget.py <folder>: checks the winget manifests in the folder (one
version, one installer and one defaultLocale manifest of one package)
against the rules of winget's published schema (winget_schema.py): the
required fields, the fields known, the patterns of identifiers, versions,
locales, addresses, hashes and product codes, the allowed values and the
lengths. Prints each fault and ends with 1 when there is any."""
import os
import sys

import winget_schema as schema
import winget_yaml

PATTERNS = {
    "PackageIdentifier": schema.PACKAGE_IDENTIFIER,
    "PackageVersion": schema.PACKAGE_VERSION,
    "PackageLocale": schema.LOCALE,
    "DefaultLocale": schema.LOCALE,
    "ManifestVersion": schema.MANIFEST_VERSION_PATTERN,
    "InstallerSha256": schema.SHA256,
    "ProductCode": schema.PRODUCT_CODE,
    **{field: schema.URL for field in schema.URL_FIELDS},
}
VALUES = {
    "Architecture": schema.ARCHITECTURES,
    "InstallerType": schema.INSTALLER_TYPES,
    "Scope": schema.SCOPES,
    "UpgradeBehavior": schema.UPGRADE_BEHAVIORS,
}


def field_faults(where, data, required, known):
    faults = [f"{where}: {field} is required" for field in required if data.get(field) in (None, "")]
    for field, value in data.items():
        if field not in known:
            faults.append(f"{where}: {field} is not a field this manifest may have")
            continue
        if isinstance(value, str):
            least, most = schema.LENGTHS.get(field, (0, None))
            if len(value) < least or (most and len(value) > most):
                faults.append(f"{where}: {field} has {len(value)} characters, not {least} to {most}")
            if field in PATTERNS and not PATTERNS[field].match(value):
                faults.append(f"{where}: {field} {value!r} does not match its pattern")
            if field in VALUES and value not in VALUES[field]:
                faults.append(f"{where}: {field} {value!r} is not one of {sorted(VALUES[field])}")
    return faults


def installer_faults(document):
    faults = []
    installers = document.get("Installers")
    least, most = schema.INSTALLERS
    if not isinstance(installers, list) or not least <= len(installers) <= most:
        return ["installer: Installers must be a list of 1 to 1024 installers"]
    for number, installer in enumerate(installers, 1):
        where = f"installer {number}"
        if not isinstance(installer, dict):
            faults.append(f"{where}: not a mapping")
            continue
        faults += field_faults(where, installer, schema.INSTALLER_REQUIRED, schema.INSTALLER_KNOWN)
        if not installer.get("InstallerType", document.get("InstallerType")):
            faults.append(f"{where}: InstallerType is required here or for all installers")
        for item in installer.get("UnsupportedOSArchitectures") or []:
            if item not in schema.OS_ARCHITECTURES:
                faults.append(f"{where}: UnsupportedOSArchitectures {item!r} is not an architecture of Windows")
    for where, switches in [("installer", document.get("InstallerSwitches"))] + [
            (f"installer {n}", i.get("InstallerSwitches")) for n, i in enumerate(installers, 1) if isinstance(i, dict)]:
        for name, value in (switches or {}).items():
            least, most = schema.SWITCH_LENGTH
            if name not in schema.SWITCHES:
                faults.append(f"{where}: {name} is not an installer switch")
            elif not isinstance(value, str) or not least <= len(value) <= most:
                faults.append(f"{where}: the {name} switch must have {least} to {most} characters")
    pairs = [(i.get("Architecture"), i.get("Scope", document.get("Scope"))) for i in installers if isinstance(i, dict)]
    if len(set(pairs)) != len(pairs):
        faults.append("installer: two installers for one architecture and scope")
    return faults


def check(folder):
    documents, faults = {}, []
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".yaml"):
            continue
        try:
            with open(os.path.join(folder, name), encoding="utf-8") as text:
                document = winget_yaml.load(text.read())
        except (OSError, UnicodeDecodeError, winget_yaml.YamlError) as error:
            faults.append(f"{name}: {error}")
            continue
        kind = document.get("ManifestType") if isinstance(document, dict) else None
        if kind not in schema.REQUIRED:
            faults.append(f"{name}: ManifestType {kind!r} is not version, installer or defaultLocale")
        elif kind in documents:
            faults.append(f"{name}: a second {kind} manifest")
        else:
            documents[kind] = document
    for kind in schema.REQUIRED:
        if kind not in documents:
            faults.append(f"no {kind} manifest")
            continue
        faults += field_faults(kind, documents[kind], schema.REQUIRED[kind], schema.KNOWN[kind])
    if "installer" in documents:
        faults += installer_faults(documents["installer"])
    for field in ("PackageIdentifier", "PackageVersion", "ManifestVersion"):
        if len({d.get(field) for d in documents.values()}) > 1:
            faults.append(f"the manifests differ in {field}")
    if "version" in documents and "defaultLocale" in documents and \
            documents["version"].get("DefaultLocale") != documents["defaultLocale"].get("PackageLocale"):
        faults.append("the version manifest's DefaultLocale is not the defaultLocale manifest's PackageLocale")
    return faults


def main():
    if len(sys.argv) != 2:
        print("usage: check_winget.py <folder>", file=sys.stderr)
        return 2
    faults = check(sys.argv[1])
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
