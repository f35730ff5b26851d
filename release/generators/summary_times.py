#!/usr/bin/env python3
"""summary_times.py <package.msi> <package code> <unix time>: sets the
package's creation and last-save times (summary information) to the given
time, so that two builds of one commit differ only in the package code,
which Windows Installer wants fresh for every package.

wixl writes the two times right after the package code: the code as a
string property, then two FILETIME (type 0x40) properties. The bytes are
changed only where that layout is found exactly once."""
import struct
import sys


def main():
    path, code, epoch = sys.argv[1], sys.argv[2].encode("ascii"), int(sys.argv[3])
    data = bytearray(open(path, "rb").read())
    start = data.find(code)
    if start < 0 or data.find(code, start + 1) >= 0:
        print(f"summary_times: {path}: the package code is not there once", file=sys.stderr)
        return 1
    # The string's end is padded to four bytes.
    position = (start + len(code) + 1 + 3) & ~3
    filetime = struct.pack("<Q", (epoch + 11644473600) * 10_000_000)
    for _ in range(2):
        if data[position:position + 4] != b"\x40\x00\x00\x00":
            print(f"summary_times: {path}: no time where one was expected", file=sys.stderr)
            return 1
        data[position + 4:position + 12] = filetime
        position += 12
    open(path, "wb").write(bytes(data))
    return 0


if __name__ == "__main__":
    sys.exit(main())
