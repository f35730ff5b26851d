#!/usr/bin/env python3
"""pe_align.py <file.dll>: pads a PE file in place to a multiple of 8 bytes
and writes its header checksum.

An Authenticode signature's table must start at an 8-byte boundary, so a
signing tool pads a file whose size is not a multiple of 8 before it
appends the signature, and removing the signature leaves that padding and
a new checksum. Padded and checksummed beforehand, a signed DLL is the
unsigned one with the signature appended, and removing the signature gives
back the unsigned DLL byte for byte. The padding lies past the last section
and the loader never reads it."""
import struct
import sys

ALIGNMENT = 8


def checksum_offset(image):
    """Where the optional header's CheckSum field lies."""
    if image[:2] != b"MZ":
        raise ValueError("not a PE file (no MZ header)")
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe : pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file (no PE signature)")
    # The optional header follows the 4-byte signature and the 20-byte file
    # header; CheckSum is 64 bytes into it in both PE32 and PE32+.
    return pe + 4 + 20 + 64


def pe_checksum(image, offset):
    """The sum of the file's 16-bit words, the checksum field taken as 0,
    folded to 16 bits, plus the file's length."""
    total = 0
    padded = image + (b"\0" if len(image) % 2 else b"")
    for (word,) in struct.iter_unpack("<H", padded):
        total += word
    for (word,) in struct.iter_unpack("<H", padded[offset : offset + 4]):
        total -= word
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(image)) & 0xFFFFFFFF


def main():
    if len(sys.argv) != 2:
        print("usage: pe_align.py <file.dll>", file=sys.stderr)
        return 2
    path = sys.argv[1]
    with open(path, "rb") as source:
        image = bytearray(source.read())
    try:
        offset = checksum_offset(image)
    except (ValueError, struct.error) as error:
        print(f"pe_align: {path}: {error}", file=sys.stderr)
        return 1
    image += b"\0" * (-len(image) % ALIGNMENT)
    struct.pack_into("<I", image, offset, pe_checksum(image, offset))
    with open(path, "wb") as target:
        target.write(image)
    return 0


if __name__ == "__main__":
    sys.exit(main())
