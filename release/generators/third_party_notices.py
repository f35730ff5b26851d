#!/usr/bin/env python3
"""The third-party notices of the release, from what the links pulled in.

    third_party_notices.py --libraries TABLE --map MAP [--map MAP ...]
                           (--output FILE --version VERSION | --check)

Each MAP is a linker map of Brindlemoss.dll (one per architecture). The
files from outside the build tree that each link took something from (the
archives whose members it included, the objects it loaded) are looked up in
TABLE (file name, then the library it belongs to) and in the Debian package
database (which package supplied the file, and so whose copyright file
holds its licence). --check fails, naming the file, when a link pulled in a
file that TABLE does not name; --output writes the notices.
"""
import argparse
import os
import re
import subprocess
import sys

MEMBER = re.compile(r"^(/\S+?\.a)\(")
LOADED = re.compile(r"^LOAD (/\S+\.o)$")


def pulled_in(map_path):
    """The files outside the tree that the link used, as real paths."""
    files = set()
    in_members = False
    with open(map_path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if line.startswith("Archive member included"):
                in_members = True
                continue
            if in_members and (line.startswith("Discarded input sections") or line.startswith("Memory Configuration")):
                in_members = False
            match = MEMBER.match(line) if in_members else LOADED.match(line)
            if match:
                files.add(os.path.realpath(match.group(1)))
    return files


def read_table(path):
    table = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            if not line.strip() or line.startswith("#"):
                continue
            name, library = line.rstrip("\n").split("\t")
            table[name] = library
    return table


def package_of(path):
    owner = subprocess.run(["dpkg", "-S", path], capture_output=True, text=True)
    if owner.returncode != 0:
        raise SystemExit(f"third_party_notices.py: no Debian package owns {path}")
    package = owner.stdout.split(":", 1)[0].split(",")[0].strip()
    version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True,
                             text=True).stdout.strip()
    return package, version


def copyright_of(package):
    path = os.path.realpath(f"/usr/share/doc/{package}/copyright")
    with open(path, encoding="utf-8", errors="replace") as text:
        return path, text.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--libraries", required=True)
    parser.add_argument("--map", action="append", required=True)
    parser.add_argument("--output")
    parser.add_argument("--version")
    parser.add_argument("--check", action="store_true")
    arguments = parser.parse_args()
    table = read_table(arguments.libraries)

    files = set()
    for map_path in arguments.map:
        files |= pulled_in(map_path)
    unnamed = sorted(path for path in files if os.path.basename(path) not in table)
    if unnamed:
        for path in unnamed:
            package, _ = package_of(path)
            print(f"third_party_notices.py: the link pulled in {path} (from {package}), which the notices "
                  f"do not name: add it to {arguments.libraries} with its library", file=sys.stderr)
        return 1
    if arguments.check:
        for path in sorted(files):
            print(f"named: {os.path.basename(path)} ({table[os.path.basename(path)]}), {path}")
        return 0

    # library -> its files and packages; each copyright text once, in order.
    libraries = {}
    texts = {}
    for path in sorted(files):
        library = table[os.path.basename(path)]
        package, version = package_of(path)
        entry = libraries.setdefault(library, {"files": set(), "packages": set()})
        entry["files"].add(os.path.basename(path))
        entry["packages"].add(f"{package} {version}")
        copyright_path, text = copyright_of(package)
        entry = texts.setdefault(text, {"paths": set(), "libraries": set()})
        entry["paths"].add(copyright_path)
        entry["libraries"].add(library)

    out = [f"Third-party notices of Brindlemoss {arguments.version}", "",
           "Brindlemoss.dll, in x64\\ and in x86\\, is linked statically with the libraries below: what the",
           "links of this release took from each, and the Debian packages that supplied them. The licence",
           "texts follow as those packages state them; each applies to the library or libraries named",
           "above it.", ""]
    for number, library in enumerate(sorted(libraries), 1):
        entry = libraries[library]
        out.append(f"{number}. {library}")
        out.append(f"   files: {', '.join(sorted(entry['files']))}")
        out.append(f"   from:  {', '.join(sorted(entry['packages']))}")
        out.append("")
    for text, entry in sorted(texts.items(), key=lambda item: sorted(item[1]["paths"])):
        out.append("=" * 78)
        out.append(f"Licence of: {'; '.join(sorted(entry['libraries']))}")
        out.append(f"(as {' and '.join(sorted(entry['paths']))} state it)")
        out.append("=" * 78)
        out.append(text.rstrip("\n"))
        out.append("")
    with open(arguments.output, "w", encoding="utf-8", newline="\n") as notices:
        notices.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
