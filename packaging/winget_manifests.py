#!/usr/bin/env python3
"""Writes the winget manifests of the release: the version, installer and
default-locale files of one package identifier, whose installers are the
two packages as they sit at the release's web address.

    winget_manifests.py --release-url URL --x64 Brindlemoss-1.2.0-x64.msi
                        --x86 Brindlemoss-1.2.0-x86.msi --output DIR [--license FILE]

The version, publisher and product codes are read from the packages
themselves, the hashes from their bytes. The licence field says what the
release says: the first line of its licence file when it has one, and
otherwise that it states none."""
import argparse
import hashlib
import os
import subprocess
import sys

import winget_yaml
import winget_schema

PACKAGE_IDENTIFIER = "Brindlemoss.BinaryFile"
LOCALE = "en-US"
SHORT_DESCRIPTION = (
    "In-process COM automation server (BinaryFile): scripts and programs read and write whole files"
    " as bytes and write text in a chosen encoding"
)
NO_LICENCE = (
    "The release states no licence for Brindlemoss itself; THIRD-PARTY-NOTICES.txt gives the licences"
    " of the libraries linked into the DLLs"
)
# What each package serves: the x86 one refuses 64-bit Windows, where the
# x64 one serves 32-bit hosts too.
UNSUPPORTED_OS = {"x64": [], "x86": ["x64", "arm64"]}


def properties(msi):
    text = subprocess.run(["msiinfo", "export", msi, "Property"], capture_output=True, text=True, check=True).stdout
    return dict(line.split("\t", 1) for line in text.replace("\r", "").split("\n")[3:] if "\t" in line)


def sha256(path):
    with open(path, "rb") as stream:
        return hashlib.sha256(stream.read()).hexdigest().upper()


def licence(path):
    if not path:
        return NO_LICENCE
    with open(path, encoding="utf-8") as text:
        first = next((line.strip() for line in text if line.strip()), "")
    return first[:512] or NO_LICENCE


def header(kind):
    return [f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}.{winget_schema.MANIFEST_VERSION}"
            ".schema.json"]


def manifests(release_url, packages, licence_text):
    """{file name: text} of the three manifests."""
    found = {architecture: properties(msi) for architecture, msi in packages.items()}
    versions = {p["ProductVersion"] for p in found.values()}
    publishers = {p["Manufacturer"] for p in found.values()}
    if len(versions) != 1 or len(publishers) != 1:
        raise ValueError("the packages do not agree on their version and publisher")
    version, publisher = versions.pop(), publishers.pop()
    common = {"PackageIdentifier": PACKAGE_IDENTIFIER, "PackageVersion": version}
    ending = {"ManifestVersion": winget_schema.MANIFEST_VERSION}
    installers = []
    for architecture, msi in packages.items():
        entry = {
            "Architecture": architecture,
            "InstallerUrl": f"{release_url.rstrip('/')}/{os.path.basename(msi)}",
            "InstallerSha256": sha256(msi),
            "ProductCode": found[architecture]["ProductCode"],
        }
        if UNSUPPORTED_OS[architecture]:
            entry["UnsupportedOSArchitectures"] = UNSUPPORTED_OS[architecture]
        installers.append(entry)
    documents = {
        "version": {**common, "DefaultLocale": LOCALE, "ManifestType": "version", **ending},
        "installer": {
            **common,
            "InstallerType": "msi",
            "Scope": "machine",
            # winget's --location, passed as the packages' public property.
            "InstallerSwitches": {"InstallLocation": 'INSTALLFOLDER="<INSTALLPATH>"'},
            "UpgradeBehavior": "install",
            "Installers": installers,
            "ManifestType": "installer",
            **ending,
        },
        "defaultLocale": {
            **common,
            "PackageLocale": LOCALE,
            "Publisher": publisher,
            "PackageName": "Brindlemoss",
            "License": licence_text,
            "ShortDescription": SHORT_DESCRIPTION,
            "ManifestType": "defaultLocale",
            **ending,
        },
    }
    names = {
        "version": f"{PACKAGE_IDENTIFIER}.yaml",
        "installer": f"{PACKAGE_IDENTIFIER}.installer.yaml",
        "defaultLocale": f"{PACKAGE_IDENTIFIER}.locale.{LOCALE}.yaml",
    }
    return {
        names[kind]: "\n".join(header(kind.lower()) + winget_yaml.dump(document)) + "\n"
        for kind, document in documents.items()
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--release-url", required=True)
    parser.add_argument("--x64", required=True)
    parser.add_argument("--x86", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--license")
    arguments = parser.parse_args()
    try:
        texts = manifests(arguments.release_url, {"x64": arguments.x64, "x86": arguments.x86},
                          licence(arguments.license))
        os.makedirs(arguments.output, exist_ok=True)
        for name, text in texts.items():
            with open(os.path.join(arguments.output, name), "w", encoding="utf-8", newline="\n") as output:
                output.write(text)
    except (OSError, ValueError, subprocess.CalledProcessError) as error:
        print(f"winget_manifests: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
