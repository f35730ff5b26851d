#!/usr/bin/env python3
"""Writes the installer package's source (.wxs) from the registrations that
the two DLLs made themselves (capture_registration's records).

    generate_wxs.py --package x64 --version 1.1.0 --x64 capture.txt 'Z:\\...\\Brindlemoss.dll'
                    --x86 capture.txt 'Z:\\...\\Brindlemoss.dll' --output pkg.wxs
    generate_wxs.py --package x86 --version 1.1.0 --x86 capture.txt 'Z:\\...\\Brindlemoss.dll'
                    --output pkg.wxs

The x64 package is for 64-bit Windows and holds both DLLs; the x86 package
is for 32-bit Windows and holds the x86 DLL alone. Each refuses the other's
Windows: on 64-bit Windows the x86 package alone would leave the 64-bit
hosts without the class, and the two packages would own the same keys.

Each architecture's entries go into a component of that architecture, so
Windows Installer writes them in the same registry view as that
architecture's regsvr32. The DLL's path and folder, as the capture saw them,
become the installed file and folder.

In the x64 package, keys that both views share (all but CLSID and
Interface, the classes root's redirected keys) are written by both
registrations; the package writes each such value once, from the 64-bit
component (see split_rows).
"""
import os
import argparse
import sys
import uuid
from xml.sax.saxutils import quoteattr

from guide_package import guide_components, guide_files

# Fixed for the life of the product, per package: Windows Installer finds
# older versions to replace by the upgrade code, and a component's code must
# stay with its resources across versions (the x86 package's component also
# holds the keys that the x64 package writes from its 64-bit one, so it has
# a code of its own).
UPGRADE_CODES = {
    "x64": "1AC2A937-88B4-4E74-985E-440DF49F563C",
    "x86": "8C1F7A52-3E0B-4D6A-9B57-2F4E6C0D81A3",
}
COMPONENT_CODES = {
    ("x64", "x64"): "57AACD4E-D7EB-4112-A7EB-D7C0E8F45EBE",
    ("x64", "x86"): "6056E0CF-87EF-49C0-A27F-0DF8E6DCDEE0",
    ("x86", "x86"): "D4B0E9A6-71C2-4F3E-8A5D-6B9C2E17F048",
}


def product_code(package, version):
    """Changes with every version (a major upgrade needs that) and is the
    same for two builds of one version."""
    return str(uuid.uuid5(uuid.UUID(UPGRADE_CODES[package]), version)).upper()


# The classes root's keys that WoW64 keeps one copy of per view.
REDIRECTED = {"clsid", "interface"}

ARCHITECTURES = {
    # architecture: (Win64, program files folder, file id)
    "x64": ("yes", "ProgramFiles64Folder", "Brindlemoss.x64.dll"),
    "x86": ("no", "ProgramFilesFolder", "Brindlemoss.x86.dll"),
}

# The public properties that name the installed folders, so that an
# administrator can choose them on msiexec's command line: INSTALLFOLDER
# holds the package's own architecture's DLL, INSTALLFOLDER32 the x86 DLL
# that the x64 package adds.
FOLDER_PROPERTIES = {
    ("x64", "x64"): "INSTALLFOLDER",
    ("x64", "x86"): "INSTALLFOLDER32",
    ("x86", "x86"): "INSTALLFOLDER",
}

# Where each component records the folder it went to, so that a repair, an
# upgrade or the removal finds the folder chosen at the first install
# without being told it again (the installer itself does not keep a
# folder given on its command line). A folder given on the command line
# still wins.
REMEMBERED_KEY = "Software\\Brindlemoss"


def remembered_folders(package, architectures):
    """The search that reads each folder back, the action that restores it
    unless the command line named one, and the actions' sequence entries,
    right after AppSearch (50) and before the folders are resolved."""
    searches, actions, sequence = [], [], []
    for number, architecture in enumerate(architectures, 51):
        folder_property = FOLDER_PROPERTIES[(package, architecture)]
        win64 = ARCHITECTURES[architecture][0]
        searches.append(
            f"""    <Property Id="REMEMBERED_{folder_property}">
      <RegistrySearch Id="Remembered.{folder_property}" Root="HKLM" Key="{REMEMBERED_KEY}" Name="{folder_property}"
                      Type="raw" Win64="{win64}"/>
    </Property>"""
        )
        actions.append(
            f'    <CustomAction Id="Restore.{folder_property}" Property="{folder_property}"'
            f' Value="[REMEMBERED_{folder_property}]"/>'
        )
        sequence.append(
            f'      <Custom Action="Restore.{folder_property}" Sequence="{number}">'
            f"REMEMBERED_{folder_property} AND NOT {folder_property}</Custom>"
        )
    return "\n".join(searches + actions), "\n".join(sequence)


# The links that Add/Remove Programs shows, given by the publisher to the
# build; none is written when not given.
LINK_PROPERTIES = {
    "publisher_url": "ARPURLINFOABOUT",
    "help_url": "ARPHELPLINK",
    "update_url": "ARPURLUPDATEINFO",
}


class CaptureError(Exception):
    pass


def read_capture(path):
    """Returns (keys, values): the set of key paths and a dict mapping
    (key, name) to (type, data), key paths as the capture spells them."""
    keys, values = set(), {}
    with open(path, encoding="utf-8") as capture:
        for number, line in enumerate(capture, 1):
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "K" and len(fields) == 2:
                keys.add(fields[1])
            elif fields[0] == "V" and len(fields) == 5:
                values[(fields[1], fields[2])] = (fields[3], fields[4])
            else:
                raise CaptureError(f"{path}:{number}: not a capture line: {line!r}")
    if not keys:
        raise CaptureError(f"{path}: the registration wrote nothing")
    return keys, values


def formatted(text):
    """Escapes text for a Formatted column, where [ and ] start a property
    and a leading # names a number."""
    text = "".join({"[": "[\\[]", "]": "[\\]]"}.get(c, c) for c in text)
    return "[\\#]" + text[1:] if text.startswith("#") else text


def localise(data, dll_path, package, architecture):
    """The value with the DLL's path and folder, as captured, given as the
    installed file and folder. Paths compare without regard to case."""
    file_id = ARCHITECTURES[architecture][2]
    folder = dll_path.rsplit("\\", 1)[0]
    lowered = data.lower()
    if lowered == dll_path.lower():
        return f"[#{file_id}]"
    if lowered == folder.lower():
        # The folder may be any that the administrator chose, so only its
        # property names it, and that ends in a back-slash, which
        # registration does not write: the same folder all the same.
        return f"[{FOLDER_PROPERTIES[(package, architecture)]}]"
    if dll_path.lower() in lowered or folder.lower() in lowered:
        raise CaptureError(f"a value holds the DLL's path in a form not handled: {data!r}")
    return formatted(data)


TYPES = {"REG_SZ": "string", "REG_EXPAND_SZ": "expandable", "REG_DWORD": "integer"}


def registry_rows(keys, values, dll_path, package, architecture):
    """(key, name, type, value) rows of one architecture; an empty key
    becomes a row named * that makes and removes the key itself."""
    rows = {}
    for (key, name), (kind, data) in values.items():
        if kind not in TYPES:
            raise CaptureError(f"{key}\\{name}: a value of type {kind} is not handled")
        rows[(key, name)] = (TYPES[kind], localise(data, dll_path, package, architecture))
    for key in keys:
        has_value = any(k == key for k, _ in values)
        has_child = any(other.lower().startswith(key.lower() + "\\") for other in keys)
        if not has_value and not has_child:
            rows[(key, "*")] = (None, "")
    return rows


def shared(key):
    return key.split("\\", 1)[0].lower() not in REDIRECTED


def split_rows(rows_x64, rows_x86):
    """Each shared value once, in the x64 component: Wine's installer puts
    a 32-bit component's classes-root values all in the 32-bit view, where
    the 64-bit hosts do not look for a ProgID, and after regsvr32 of both
    the shared values are the x64 registration's (HELPDIR included). A
    value that names the x86 file stays with that file's component: a
    component's rows may name only its own files, or repairing or removing
    one component would leave the other's rows pointing at nothing."""
    lower_x64 = {(k.lower(), n.lower()) for k, n in rows_x64}
    x86_file = f"[#{ARCHITECTURES['x86'][2]}]"
    moved = {
        (k, n): row
        for (k, n), row in rows_x86.items()
        if shared(k) and (k.lower(), n.lower()) not in lower_x64 and x86_file not in row[1]
    }
    kept_x86 = {
        (k, n): row
        for (k, n), row in rows_x86.items()
        if (k, n) not in moved and not (shared(k) and (k.lower(), n.lower()) in lower_x64)
    }
    return {**rows_x64, **moved}, kept_x86


SHORT_NAME_FORBIDDEN = set(' \\?|><:/*"+,;=[].')


def short_name(long_name):
    """The 8.3 name that the package gives beside a long one: Windows
    Installer uses it on volumes without long names and when told
    SHORTFILENAMES=1. Each folder holds only names whose first six letters
    differ, so ~1 never collides."""
    stem, dot, extension = long_name.rpartition(".")
    if not dot:
        stem, extension = long_name, ""
    short_stem = "".join(c for c in stem.upper() if c not in SHORT_NAME_FORBIDDEN)
    short_extension = "".join(c for c in extension.upper() if c not in SHORT_NAME_FORBIDDEN)[:3]
    if short_stem != stem.upper() or len(short_stem) > 8 or len(extension) > 3:
        short_stem = short_stem[:6] + "~1"
    return short_stem + (f".{short_extension}" if short_extension else "")


def names(long_name):
    """A Name attribute that wixl writes as short|long into the tables."""
    return f"{short_name(long_name)}|{long_name}"


def component(package, architecture, rows, indent):
    win64, _, file_id = ARCHITECTURES[architecture]
    pad = " " * indent
    lines = [
        f'{pad}<Component Id="Server.{architecture}" Guid="{COMPONENT_CODES[(package, architecture)]}" Win64="{win64}">',
        f'{pad}  <File Id="{file_id}" Name="{names("Brindlemoss.dll")}" Source="{architecture}/Brindlemoss.dll"'
        ' KeyPath="yes"/>',
        f'{pad}  <File Id="Notices.{architecture}" Name="{names("THIRD-PARTY-NOTICES.txt")}"'
        f' Source="{architecture}/THIRD-PARTY-NOTICES.txt"/>',
    ]
    for (key, name), (kind, value) in sorted(rows.items(), key=lambda item: (item[0][0].lower(), item[0][1].lower())):
        attributes = f'Root="HKCR" Key={quoteattr(key)}'
        if name:
            attributes += f" Name={quoteattr(name)}"
        if kind is None:
            attributes += ' Value="" Type="string"'
        else:
            attributes += f" Value={quoteattr(value)} Type={quoteattr(kind)}"
        lines.append(f"{pad}  <RegistryValue {attributes}/>")
    folder_property = FOLDER_PROPERTIES[(package, architecture)]
    lines.append(
        f'{pad}  <RegistryValue Root="HKLM" Key="{REMEMBERED_KEY}" Name="{folder_property}"'
        f' Value="[{folder_property}]" Type="string"/>'
    )
    lines.append(f'{pad}  <RemoveFolder Id="RemoveFolder.{architecture}" On="uninstall"/>')
    lines.append(f"{pad}</Component>")
    return "\n".join(lines)


PLATFORM_CONDITIONS = {
    "x64": ("Installed OR VersionNT64", "This package is for 64-bit Windows. On 32-bit Windows install Brindlemoss-{version}-x86.msi."),
    "x86": (
        "Installed OR NOT VersionNT64",
        "This package is for 32-bit Windows. On 64-bit Windows install Brindlemoss-{version}-x64.msi,"
        " which serves 64-bit and 32-bit programs alike.",
    ),
}


def kilobytes(paths):
    """What Add/Remove Programs shows as the size: the files, rounded up."""
    return sum((os.path.getsize(path) + 1023) // 1024 for path in paths)


def folder(package, architecture, component_text):
    program_files = ARCHITECTURES[architecture][1]
    return f"""      <Directory Id="{program_files}">
        <Directory Id="{FOLDER_PROPERTIES[(package, architecture)]}" Name="{names("Brindlemoss")}">
{component_text}
        </Directory>
      </Directory>"""


def link_properties(links):
    return "".join(
        f"\n    <Property Id=\"{LINK_PROPERTIES[name]}\" Value={quoteattr(url)}/>"
        for name, url in sorted(links.items())
        if url
    )


def wxs(package, version, rows, size, links, guide=()):
    if package == "x64":
        parts = dict(zip(("x64", "x86"), split_rows(rows["x64"], rows["x86"])))
        architectures = ("x64", "x86")
        described = "x64 and x86"
    else:
        parts = {"x86": rows["x86"]}
        architectures = ("x86",)
        described = "x86"
    main_folder = FOLDER_PROPERTIES[(package, architectures[0])]
    platform_condition, platform_message = PLATFORM_CONDITIONS[package]
    remembered, remembered_sequence = remembered_folders(package, architectures)
    guide_text, guide_references = guide_components(package, ARCHITECTURES[architectures[0]][0], guide, 10, names)
    folders = "\n".join(
        folder(package, a, component(package, a, parts[a], 10)
               + ("\n" + guide_text if guide_text and a == architectures[0] else ""))
        for a in architectures
    )
    references = "\n".join(
        [f'      <ComponentRef Id="Server.{a}"/>' for a in architectures]
        + [f'      <ComponentRef Id="{g}"/>' for g in guide_references]
    )
    return f"""<?xml version="1.0" encoding="utf-8"?>
<!-- Generated by packaging/generate_wxs.py from the DLLs' own registration. -->
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="{product_code(package, version)}" Name="Brindlemoss {version}" Language="1033" Version="{version}"
           Manufacturer="Brindlemoss" UpgradeCode="{UPGRADE_CODES[package]}">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perMachine"
             Description="Brindlemoss {version}: BinaryFile COM server, {described}"/>
    <MajorUpgrade DowngradeErrorMessage="A newer version of Brindlemoss is already installed. Remove it first to install version {version}."/>
    <!-- The oldest Windows that has every function the DLLs import: Vista
         (6.0), for GetTickCount64, CompareStringOrdinal and RegDeleteTreeW. -->
    <Condition Message="Brindlemoss {version} needs Windows Vista or later.">Installed OR VersionNT &gt;= 600</Condition>
    <Condition Message={quoteattr(platform_message.format(version=version))}>{platform_condition}</Condition>
    <Property Id="ARPNOMODIFY" Value="1"/>
    <Property Id="ARPCOMMENTS" Value="BinaryFile: whole files as bytes and texts in a chosen encoding, for scripts and programs ({described})"/>
    <Property Id="ARPSIZE" Value="{size}"/>{link_properties(links)}
    <!-- wixl sequences an action scheduled After= a standard one at the end
         of the sequence, after the product is registered: the number puts
         it right after CostFinalize, which resolves the folders. -->
    <CustomAction Id="SetInstallLocation" Property="ARPINSTALLLOCATION" Value="[{main_folder}]"/>
{remembered}
    <!-- In both sequences: a full interface resolves the folders itself and
         hands them to the execution as given. -->
    <InstallUISequence>
{remembered_sequence}
    </InstallUISequence>
    <InstallExecuteSequence>
{remembered_sequence}
      <Custom Action="SetInstallLocation" Sequence="1001"/>
    </InstallExecuteSequence>
    <Media Id="1" Cabinet="Brindlemoss.cab" EmbedCab="yes"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
{folders}
    </Directory>
    <Feature Id="Server" Title="BinaryFile COM server" Level="1"
             Description="Brindlemoss.dll ({described}), registered for the script hosts and programs of each architecture">
{references}
    </Feature>
  </Product>
</Wix>
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--package", choices=("x64", "x86"), default="x64")
    parser.add_argument("--version", required=True)
    parser.add_argument("--x64", nargs=2, metavar=("CAPTURE", "DLL_PATH"))
    parser.add_argument("--x86", nargs=2, required=True, metavar=("CAPTURE", "DLL_PATH"))
    parser.add_argument("--output", required=True)
    for name, property_name in LINK_PROPERTIES.items():
        parser.add_argument(f"--{name.replace('_', '-')}", default="", help=f"{property_name}, when given")
    arguments = parser.parse_args()
    architectures = ("x64", "x86") if arguments.package == "x64" else ("x86",)
    if arguments.package == "x64" and not arguments.x64:
        parser.error("the x64 package needs --x64")
    # The files as wixl finds them: <architecture>/<name>, beside the output.
    base = os.path.dirname(os.path.abspath(arguments.output))
    files = [
        os.path.join(base, architecture, name)
        for architecture in architectures
        for name in ("Brindlemoss.dll", "THIRD-PARTY-NOTICES.txt")
    ]
    try:
        rows = {}
        for architecture in architectures:
            capture, dll_path = getattr(arguments, architecture)
            keys, values = read_capture(capture)
            rows[architecture] = registry_rows(keys, values, dll_path, arguments.package, architecture)
        links = {name: getattr(arguments, name) for name in LINK_PROPERTIES}
        guide = guide_files(base)
        text = wxs(arguments.package, arguments.version, rows,
                   kilobytes(files + [os.path.join(base, g) for g in guide]), links, guide)
    except (CaptureError, OSError) as error:
        print(f"generate_wxs: {error}", file=sys.stderr)
        return 1
    with open(arguments.output, "w", encoding="utf-8", newline="\n") as output:
        output.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
