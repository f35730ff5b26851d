#!/usr/bin/env python3
"""product_code.py <version> [x64|x86]: prints the product code that
generate_wxs.py gives that package (x64 when not named) of that version, as
the installer's registry spells it (upper case, without braces): the
release's tests find an installed version by it."""
import sys

import generate_wxs


def main():
    if len(sys.argv) not in (2, 3) or sys.argv[2:] not in ([], ["x64"], ["x86"]):
        print("usage: product_code.py <version> [x64|x86]", file=sys.stderr)
        return 2
    print(generate_wxs.product_code(sys.argv[2] if len(sys.argv) == 3 else "x64", sys.argv[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
