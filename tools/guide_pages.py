"""The guide's pages as blocks: what the release's renderer and the
documentation's checks both read, so that the two see the same pages.

A page is Markdown of a small, fixed subset: headings (#), paragraphs,
lists (- and 1.), pipe tables, fenced code blocks (```lang), inline code,
**bold** and [links](target). A fenced block whose language is `output`
is what the program in the block before it prints."""
import os
import re
from dataclasses import dataclass, field

LINK = re.compile(r"\[([^\]]+)\]\(([^)\s]+)\)")
# Languages whose blocks are complete programs that the checks run.
PROGRAMS = ("vbscript", "jscript", "c", "cpp")
# The users' pages, which the release carries; the others are for those
# who build and change the tree.
MAINTAINERS_PAGES = ("building.md", "releasing.md", "layout.md", "benchmark.md")


@dataclass
class Block:
    kind: str  # heading, code, table, list, paragraph
    line: int  # where it starts, from 1
    text: str = ""
    level: int = 0  # heading level; for a list, 1 when numbered
    language: str = ""
    rows: list = field(default_factory=list)
    items: list = field(default_factory=list)
    output: "Block" = None  # a program's expected output


def slug(heading):
    """The anchor that a heading gets, as the common Markdown hosts make it."""
    text = re.sub(r"[`*]", "", LINK.sub(r"\1", heading)).strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def table_cells(line):
    return [cell.strip() for cell in re.split(r"(?<!\\)\|", line.strip().strip("|"))]


def parse(text):
    lines = text.split("\n")
    blocks = []
    i = 0
    while i < len(lines):
        line = lines[i]
        start = i + 1
        if line.startswith("```"):
            language = line[3:].strip()
            body = []
            i += 1
            while i < len(lines) and not lines[i].startswith("```"):
                body.append(lines[i])
                i += 1
            i += 1
            block = Block("code", start, "\n".join(body) + "\n", language=language)
            if language == "output" and blocks and blocks[-1].kind == "code":
                blocks[-1].output = block
            blocks.append(block)
        elif re.match(r"#{1,6} ", line):
            level = len(line) - len(line.lstrip("#"))
            blocks.append(Block("heading", start, line[level:].strip(), level=level))
            i += 1
        elif line.startswith("|"):
            rows = []
            while i < len(lines) and lines[i].startswith("|"):
                if not re.match(r"^\|[\s|:-]+\|\s*$", lines[i]):
                    rows.append(table_cells(lines[i]))
                i += 1
            blocks.append(Block("table", start, rows=rows))
        elif re.match(r"(- |\d+\. )", line):
            numbered = bool(re.match(r"\d", line))
            items = []
            while i < len(lines) and (re.match(r"(- |\d+\. )", lines[i]) or lines[i].startswith("  ") and items):
                if re.match(r"(- |\d+\. )", lines[i]):
                    items.append(re.sub(r"^(- |\d+\. )", "", lines[i]))
                else:
                    items[-1] += " " + lines[i].strip()
                i += 1
            blocks.append(Block("list", start, items=items, level=int(numbered)))
        elif line.strip():
            body = []
            while i < len(lines) and lines[i].strip() and not re.match(r"(```|#{1,6} |\||- |\d+\. )", lines[i]):
                body.append(lines[i].strip())
                i += 1
            blocks.append(Block("paragraph", start, " ".join(body)))
        else:
            i += 1
    return blocks


def read(path):
    with open(path, encoding="utf-8") as page:
        return parse(page.read())


def pages(root):
    """Every page of the guide, as paths relative to the tree's root."""
    docs = sorted(f"docs/{name}" for name in os.listdir(os.path.join(root, "docs")) if name.endswith(".md"))
    return ["README.md"] + docs


def users_pages(root):
    return [page for page in pages(root) if os.path.basename(page) not in MAINTAINERS_PAGES]


def text_of(block):
    """The prose of a block, where links and inline code live."""
    if block.kind == "table":
        return "\n".join(" | ".join(row) for row in block.rows)
    if block.kind == "list":
        return "\n".join(block.items)
    return block.text


def resolve(page, target):
    """A link's file and anchor, the file relative to the tree's root."""
    path, _, anchor = target.partition("#")
    if not path:
        return page, anchor
    return os.path.normpath(os.path.join(os.path.dirname(page), path)), anchor
