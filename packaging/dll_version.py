#!/usr/bin/env python3
"""dll_version.py [--language] <dll>: prints the file version of the DLL's
version resource (VS_FIXEDFILEINFO) as a.b.c.d, or with --language the
language of its translation (VarFileInfo\\Translation) as a decimal id. The
package takes the files' version and language from here, so that they are
what the DLL itself reports."""
import struct
import sys

SIGNATURE = struct.pack("<I", 0xFEEF04BD)
TRANSLATION = "Translation\0".encode("utf-16-le")


def find_once(data, what, path):
    start = data.find(what)
    if start < 0 or data.find(what, start + 1) >= 0:
        raise ValueError(f"{path}: expected one version resource")
    return start


def version(data, path):
    start = find_once(data, SIGNATURE, path)
    # The signature, the structure's version, then the version's high and low halves.
    high, low = struct.unpack_from("<II", data, start + 8)
    return f"{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}"


def language(data, path):
    # The value follows its name, padded to four bytes: the language, then
    # the code page, as 16-bit words. Resources start on four bytes.
    start = find_once(data, TRANSLATION, path) + len(TRANSLATION)
    start = (start + 3) & ~3
    return str(struct.unpack_from("<H", data, start)[0])


def main():
    arguments = sys.argv[1:]
    show = version
    if arguments[:1] == ["--language"]:
        show, arguments = language, arguments[1:]
    if len(arguments) != 1:
        print("usage: dll_version.py [--language] <dll>", file=sys.stderr)
        return 2
    try:
        print(show(open(arguments[0], "rb").read(), arguments[0]))
    except (OSError, ValueError) as error:
        print(f"dll_version: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
