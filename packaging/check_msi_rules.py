#!/usr/bin/env python3
"""check_msi_rules.py <package.msi>: checks the package against the rules
of Windows Installer's validation that its tables show, reading each table
with msiinfo export (the validator itself runs only on Windows). Prints one
line per rule, "ok" or "FAIL" with what broke it, and ends with 1 when any
failed.

    ICE03  every name in File, Directory and RemoveFile is a valid
           short|long pair (or one name that is valid as both)
    ICE21  every component belongs to a feature
    ICE24  the product code is an upper-case GUID in braces, the version
           a.b.c with a <= 255, b <= 255, c <= 65535, the language a number
    ICE60  a versioned file has a language and no MsiFileHash row (the
           hash is for unversioned files only)
    ICE69  a Registry row names ([#file], [!file], [$component]) only
           files and components of its own component
    ICE80  a 64-bit component lives below ProgramFiles64Folder and a
           32-bit one does not, and only an x64 package has 64-bit ones
    title  the feature that users see has a title
"""
import re
import subprocess
import sys

SHORT_FORBIDDEN = set(' \\?|><:/*"+,;=[]')
LONG_FORBIDDEN = set('\\?|><:/*"')
GUID = re.compile(r"^\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}$")
REFERENCE = re.compile(r"\[([#!$])([^\]]+)\]")
COMPONENT_64BIT = 256


def table(package, name):
    """The rows of a table as dicts; a table the package lacks has none."""
    result = subprocess.run(["msiinfo", "export", package, name], capture_output=True, text=True)
    if result.returncode != 0:
        return []
    lines = result.stdout.replace("\r", "").split("\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def valid_short(name):
    stem, dot, extension = name.partition(".")
    return (
        0 < len(stem) <= 8 and len(extension) <= 3 and "." not in extension
        and not (dot and not extension) and not SHORT_FORBIDDEN & set(name)
    )


def valid_long(name):
    return 0 < len(name) <= 255 and not LONG_FORBIDDEN & set(name) and name.strip(" .") == name


def name_faults(where, value, special=()):
    """A short|long pair, or one name valid as both; a Directory's
    DefaultDir may give target:source."""
    faults = []
    for part in value.split(":"):
        if part in special:
            continue
        short, bar, long = part.partition("|")
        if not valid_short(short):
            faults.append(f"{where}: {short!r} is not a valid short name")
        if bar and not valid_long(long):
            faults.append(f"{where}: {long!r} is not a valid long name")
    return faults


def ice03(tables):
    faults = []
    for row in tables["File"]:
        faults += name_faults(f"File {row['File']}", row["FileName"])
    for row in tables["Directory"]:
        faults += name_faults(f"Directory {row['Directory']}", row["DefaultDir"], (".", "SourceDir"))
    for row in tables["RemoveFile"]:
        if row["FileName"]:
            # Wildcards are allowed here.
            faults += name_faults(f"RemoveFile {row['FileKey']}", row["FileName"].replace("*", "A").replace("?", "A"))
    return faults


def ice21(tables):
    featured = {row["Component_"] for row in tables["FeatureComponents"]}
    return [f"component {row['Component']} is in no feature" for row in tables["Component"]
            if row["Component"] not in featured]


def ice24(tables):
    properties = {row["Property"]: row["Value"] for row in tables["Property"]}
    faults = []
    if not GUID.match(properties.get("ProductCode", "")):
        faults.append(f"ProductCode {properties.get('ProductCode')!r} is not an upper-case GUID in braces")
    version = properties.get("ProductVersion", "")
    fields = version.split(".")
    limits = (255, 255, 65535, 65535)
    if not (3 <= len(fields) <= 4 and all(f.isdigit() and int(f) <= m for f, m in zip(fields, limits))):
        faults.append(f"ProductVersion {version!r} is not a.b.c within 255.255.65535")
    if not properties.get("ProductLanguage", "").isdigit():
        faults.append(f"ProductLanguage {properties.get('ProductLanguage')!r} is not a language id")
    return faults


def ice60(tables):
    hashed = {row["File_"] for row in tables["MsiFileHash"]}
    faults = []
    for row in tables["File"]:
        if not row["Version"]:
            continue
        if not row["Language"]:
            faults.append(f"File {row['File']} has version {row['Version']} and no language")
        if row["File"] in hashed:
            faults.append(f"File {row['File']} has version {row['Version']} and an MsiFileHash row")
    return faults


def ice69(tables):
    owner = {row["File"]: row["Component_"] for row in tables["File"]}
    faults = []
    for row in tables["Registry"]:
        for column in ("Key", "Name", "Value"):
            for kind, target in REFERENCE.findall(row[column]):
                referenced = target if kind == "$" else owner.get(target)
                if referenced != row["Component_"]:
                    faults.append(f"Registry {row['Registry']} of {row['Component_']} names {kind}{target}"
                                  f" of {referenced or 'no component'}")
    return faults


def below(directories, directory, ancestor):
    while directory:
        if directory == ancestor:
            return True
        directory = directories.get(directory)
    return False


def ice80(tables, template):
    directories = {row["Directory"]: row["Directory_Parent"] for row in tables["Directory"]}
    x64_package = template.startswith("x64")
    faults = []
    for row in tables["Component"]:
        is_64bit = bool(int(row["Attributes"]) & COMPONENT_64BIT)
        in_64bit_folder = below(directories, row["Directory_"], "ProgramFiles64Folder")
        if is_64bit and not x64_package:
            faults.append(f"component {row['Component']} is 64-bit in a package for {template}")
        elif is_64bit != in_64bit_folder:
            faults.append(f"component {row['Component']} is {'64' if is_64bit else '32'}-bit"
                          f" in {row['Directory_']}")
    return faults


def feature_title(tables):
    return [f"feature {row['Feature']} has no title" for row in tables["Feature"]
            if row["Display"] != "0" and not row["Title"]]


def template_of(package):
    summary = subprocess.run(["msiinfo", "suminfo", package], capture_output=True, text=True).stdout
    return next((line.split(": ", 1)[1] for line in summary.splitlines() if line.startswith("Template: ")), "")


def main():
    if len(sys.argv) != 2:
        print("usage: check_msi_rules.py <package.msi>", file=sys.stderr)
        return 2
    package = sys.argv[1]
    names = ("File", "Directory", "RemoveFile", "Component", "FeatureComponents", "Feature",
             "Property", "MsiFileHash", "Registry")
    tables = {name: table(package, name) for name in names}
    rules = {
        "ICE03": ice03(tables),
        "ICE21": ice21(tables),
        "ICE24": ice24(tables),
        "ICE60": ice60(tables),
        "ICE69": ice69(tables),
        "ICE80": ice80(tables, template_of(package)),
        "title": feature_title(tables),
    }
    for rule, faults in rules.items():
        print(f"{'FAIL' if faults else 'ok  '} {rule}" + "".join(f"\n     {fault}" for fault in faults))
    return 1 if any(rules.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
