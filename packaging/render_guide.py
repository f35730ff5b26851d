#!/usr/bin/env python3
"""render_guide.py <tree's root> <output folder> <version>

Renders the guide for the release, readable on a Windows machine with
nothing installed: each users' page as docs/<page>.html, the front page as
docs/index.html and as README.txt, from the same Markdown that the tree
keeps (tools/guide_pages.py reads it), so the zip's text cannot disagree
with the pages. Links between pages point at the rendered pages; links to
files that the zip carries (examples/, include/, CHANGELOG.md) stay
relative to the zip's root; links to the maintainers' pages, which the
release does not carry, become plain text."""
import html
import os
import re
import sys
import textwrap

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import guide_pages  # noqa: E402

SHIPPED_FILES = ("examples/", "include/", "CHANGELOG.md")
STYLE = ("body{font-family:Segoe UI,sans-serif;max-width:60em;margin:2em auto;padding:0 1em;line-height:1.4}"
         "code,pre{font-family:Consolas,monospace;background:#f4f4f4}pre{padding:.6em;overflow:auto}"
         "table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:.2em .5em;vertical-align:top}")


def output_of(page):
    """Where a page lands in the release, relative to its root."""
    if page == "README.md":
        return "docs/index.html"
    return "docs/" + os.path.basename(page)[:-3] + ".html"


class Renderer:
    def __init__(self, root, page):
        self.page = page
        self.shipped = set(guide_pages.users_pages(root))

    def target(self, link):
        """The link's target in the release, relative to the page's output, or None."""
        if re.match(r"\w+:", link):
            return link
        path, anchor = guide_pages.resolve(self.page, link)
        if path.endswith(".md") and path in self.shipped:
            landed = output_of(path)
        elif path.startswith(SHIPPED_FILES):
            landed = path
        else:
            return None
        relative = os.path.relpath(landed, os.path.dirname(output_of(self.page)))
        return relative + (f"#{anchor}" if anchor else "")

    def inline_html(self, text):
        pieces = re.split(r"(`[^`]+`)", text)
        out = []
        for piece in pieces:
            if piece.startswith("`") and piece.endswith("`") and len(piece) > 1:
                out.append(f"<code>{html.escape(piece[1:-1])}</code>")
                continue
            escaped = html.escape(piece, quote=False)
            escaped = re.sub(r"\*\*([^*]+)\*\*", r"<strong>\1</strong>", escaped)

            def link(match):
                target = self.target(html.unescape(match.group(2)))
                if target is None:
                    return match.group(1)
                return f'<a href="{html.escape(target)}">{match.group(1)}</a>'

            out.append(guide_pages.LINK.sub(link, escaped))
        return "".join(out)

    def inline_text(self, text):
        def link(match):
            target = self.target(match.group(2))
            if target is None or target.startswith("#"):
                return match.group(1)
            return f"{match.group(1)} ({target.replace('/', chr(92))})"

        return re.sub(r"\*\*([^*]+)\*\*", r"\1", guide_pages.LINK.sub(link, text)).replace("`", "")


def to_html(root, page, blocks):
    r = Renderer(root, page)
    body = []
    title = next((b.text for b in blocks if b.kind == "heading"), "Brindlemoss")
    for block in blocks:
        if block.kind == "heading":
            body.append(f'<h{block.level} id="{guide_pages.slug(block.text)}">{r.inline_html(block.text)}</h{block.level}>')
        elif block.kind == "code":
            label = "<p><em>It prints:</em></p>" if block.language == "output" else ""
            body.append(f"{label}<pre><code>{html.escape(block.text)}</code></pre>")
        elif block.kind == "table":
            rows = [f"<tr>{''.join(f'<th>{r.inline_html(c)}</th>' for c in block.rows[0])}</tr>"]
            rows += [f"<tr>{''.join(f'<td>{r.inline_html(c)}</td>' for c in row)}</tr>" for row in block.rows[1:]]
            body.append("<table>" + "".join(rows) + "</table>")
        elif block.kind == "list":
            tag = "ol" if block.level else "ul"
            body.append(f"<{tag}>" + "".join(f"<li>{r.inline_html(i)}</li>" for i in block.items) + f"</{tag}>")
        else:
            body.append(f"<p>{r.inline_html(block.text)}</p>")
    return (f'<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8"><title>{html.escape(title)}</title>'
            f"<style>{STYLE}</style></head><body>\n" + "\n".join(body) + "\n</body></html>\n")


def to_text(root, page, blocks, version):
    r = Renderer(root, page)
    # README.txt sits at the zip's root, one folder above the HTML pages.
    r.page = page
    out = []
    for block in blocks:
        if block.kind == "heading":
            heading = r.inline_text(block.text)
            if block.level == 1:
                heading = f"{heading} {version} for Windows"
            out.append(heading + "\n" + ("=" if block.level == 1 else "-") * len(heading))
        elif block.kind == "code":
            prefix = "    " if block.language != "output" else "    > "
            out.append("\n".join(prefix + line for line in block.text.rstrip("\n").split("\n")))
        elif block.kind == "table":
            out.append("\n".join("  " + " | ".join(r.inline_text(c) for c in row) for row in block.rows))
        elif block.kind == "list":
            out.append("\n".join(textwrap.fill(r.inline_text(i), 76, initial_indent="  - ", subsequent_indent="    ")
                                 for i in block.items))
        else:
            out.append(textwrap.fill(r.inline_text(block.text), 76))
    text = "\n\n".join(out) + "\n"
    # Links were made relative to docs/index.html; README.txt is one level up.
    return re.sub(r"\((?!docs\\)([\w.-]+\.html)", r"(docs\\\1", text).replace("(..\\", "(")


def main():
    root, output, version = sys.argv[1:4]
    os.makedirs(os.path.join(output, "docs"), exist_ok=True)
    for page in guide_pages.users_pages(root):
        blocks = guide_pages.read(os.path.join(root, page))
        with open(os.path.join(output, output_of(page)), "w", encoding="utf-8", newline="\n") as rendered:
            rendered.write(to_html(root, page, blocks))
    front = guide_pages.read(os.path.join(root, "README.md"))
    with open(os.path.join(output, "README.txt"), "w", encoding="utf-8", newline="\n") as text:
        text.write(to_text(root, "README.md", front, version))
    return 0


if __name__ == "__main__":
    sys.exit(main())
