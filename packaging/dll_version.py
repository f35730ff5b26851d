#!/usr/bin/env python3
"""dll_version.py <dll>: prints the file version of the DLL's version
resource (VS_FIXEDFILEINFO) as a.b.c.d. The package takes the files'
version from here, so that it is the version the DLL itself reports."""
import struct
import sys

SIGNATURE = struct.pack("<I", 0xFEEF04BD)


def main():
    data = open(sys.argv[1], "rb").read()
    start = data.find(SIGNATURE)
    # The signature, the structure's version, then the version's high and low halves.
    if start < 0 or data.find(SIGNATURE, start + 1) >= 0:
        print(f"dll_version: {sys.argv[1]}: expected one version resource", file=sys.stderr)
        return 1
    high, low = struct.unpack_from("<II", data, start + 8)
    print(f"{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
