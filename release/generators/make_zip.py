#!/usr/bin/env python3
"""make_zip.py <output.zip> <folder>: zips the folder's files, so that the
same files give the same bytes: names in sorted order with Windows-style
back-slashes avoided (the format wants forward slashes), every entry dated
SOURCE_DATE_EPOCH (the commit's time), fixed permissions, no extra fields."""
import os
import sys
import time
import zipfile


def main():
    if len(sys.argv) != 3:
        print("usage: make_zip.py <output.zip> <folder>", file=sys.stderr)
        return 2
    output, folder = sys.argv[1:]
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    # The format counts from 1980 and keeps even seconds.
    date_time = time.gmtime(max(epoch, 315532800))[:6]
    names = []
    for root, directories, files in os.walk(folder):
        directories.sort()
        for name in files:
            path = os.path.join(root, name)
            names.append(os.path.relpath(path, folder).replace(os.sep, "/"))
    with zipfile.ZipFile(output, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name in sorted(names):
            entry = zipfile.ZipInfo(name, date_time)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = 0  # MS-DOS: no Unix owner or mode bits
            entry.external_attr = 0x20  # the archive bit, as Windows sets it
            with open(os.path.join(folder, name), "rb") as source:
                archive.writestr(entry, source.read(), compresslevel=9)
    return 0


if __name__ == "__main__":
    sys.exit(main())
