"""check_host_codes.py <page> <column> <probe output>: the page's table of
what a host shows for each code (the column headed <column>, keyed by the
column Name) must give what the host printed for each code that the probe
could provoke (host_codes.vbs, host_codes.js: a name and a number a line)."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import guide_pages  # noqa: E402


def page_table(page, column):
    for block in guide_pages.read(page):
        header = [cell.strip("`") for cell in block.rows[0]] if block.kind == "table" and block.rows else []
        if column in header and "Name" in header:
            name_at, value_at = header.index("Name"), header.index(column)
            return {row[name_at].strip("`"): row[value_at] for row in block.rows[1:]}
    return None


def main():
    page, column, probe = sys.argv[1:4]
    table = page_table(page, column)
    if table is None:
        print(f"FAIL {page}: no table with the columns Name and {column}")
        return 1
    failures = 0
    with open(probe, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            name, _, number = line.strip().rpartition(" ")
            if not name:
                continue
            shown = re.match(r"-?\d+", table.get(name, ""))
            if shown is None or shown.group(0) != number:
                failures += 1
                print(f"FAIL {page}: {name} shows {number} in the host, the page says {table.get(name, 'nothing')!r}")
            else:
                print(f"ok   {page}: {name} {number}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
