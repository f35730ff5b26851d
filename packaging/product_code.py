#!/usr/bin/env python3
"""product_code.py <version>: prints the product code that generate_wxs.py
gives the package of that version, as the installer's registry spells it
(upper case, without braces): the release's tests find an installed
version by it."""
import sys
import uuid

import generate_wxs


def main():
    if len(sys.argv) != 2:
        print("usage: product_code.py <version>", file=sys.stderr)
        return 2
    print(str(uuid.uuid5(generate_wxs.PRODUCT_NAMESPACE, sys.argv[1])).upper())
    return 0


if __name__ == "__main__":
    sys.exit(main())
