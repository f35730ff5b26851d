"""check_pages.py <tree's root>: every page link (and its anchor), every
path of the tree and every make target that the guide names must exist.

Paths are the inline-code spans that start with a folder of the tree's
own (examples/, tests/, ...) or name one of its top-level files; spans
with a placeholder (<tree>) or under build/ are not the tree's. Targets
are `make <target>` in inline code and in shell blocks."""
import glob
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import guide_pages  # noqa: E402

CODE_SPAN = re.compile(r"`([^`]+)`")
MAKE = re.compile(r"\bmake\s+(?:[A-Z_]+=\S+\s+)*([a-z][\w-]*)")


def tree_folders(root):
    return {name for name in os.listdir(root) if os.path.isdir(os.path.join(root, name)) and name not in (".git", "build")}


def make_targets(root):
    targets = set()
    with open(os.path.join(root, "Makefile"), encoding="utf-8") as makefile:
        for line in makefile:
            rule = re.match(r"^([\w./$()%-][^:=]*?)\s*:(?!=)", line)
            if rule and not line.startswith("\t"):
                targets.update(rule.group(1).split())
            phony = re.match(r"^\.PHONY:\s*(.*)", line)
            if phony:
                targets.update(phony.group(1).split())
    return targets


def main():
    root = sys.argv[1]
    folders = tree_folders(root)
    top_files = {name for name in os.listdir(root) if os.path.isfile(os.path.join(root, name))}
    targets = make_targets(root)
    anchors = {}
    for page in guide_pages.pages(root):
        anchors[page] = {guide_pages.slug(b.text) for b in guide_pages.read(os.path.join(root, page)) if b.kind == "heading"}
    failures = 0

    def fail(where, message):
        nonlocal failures
        failures += 1
        print(f"FAIL {where}: {message}")

    for page in guide_pages.pages(root):
        for block in guide_pages.read(os.path.join(root, page)):
            where = f"{page}:{block.line}"
            if block.kind == "code":
                if block.language == "sh":
                    for target in MAKE.findall(block.text):
                        if target not in targets:
                            fail(where, f"make {target}: the Makefile has no such target")
                continue
            prose = guide_pages.text_of(block)
            for _, target in guide_pages.LINK.findall(prose):
                if re.match(r"\w+:", target):
                    continue
                path, anchor = guide_pages.resolve(page, target)
                if not os.path.exists(os.path.join(root, path)):
                    fail(where, f"link {target}: no {path}")
                elif anchor and path.endswith(".md") and anchor not in anchors.get(path, set()):
                    fail(where, f"link {target}: {path} has no heading with the anchor #{anchor}")
            for span in CODE_SPAN.findall(prose):
                for target in MAKE.findall(span):
                    if target not in targets:
                        fail(where, f"make {target}: the Makefile has no such target")
                word = span.split()[0] if span.split() else ""
                if "<" in word or "\\" in word or word.startswith("build/"):
                    continue
                first = word.split("/")[0]
                if ("/" in word and first in folders) or word in top_files:
                    if not glob.glob(os.path.join(root, word.rstrip("/"))):
                        fail(where, f"{word}: no such path in the tree")
    print(f"the guide's links, paths and targets: {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
