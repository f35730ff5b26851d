"""extract_programs.py <tree's root> <folder>: writes each complete program
that the guide's pages show (VBScript, JScript, C, C++) into <folder>, one
file each named after its page and line, with the text that the page says it
prints beside it (<name>.expected). Prints one line per program: its file's
name, then where the page shows it."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import guide_pages  # noqa: E402

EXTENSIONS = {"vbscript": "vbs", "jscript": "js", "c": "c", "cpp": "cpp"}


def main():
    root, folder = sys.argv[1:3]
    os.makedirs(folder, exist_ok=True)
    missing = 0
    for page in guide_pages.pages(root):
        for block in guide_pages.read(os.path.join(root, page)):
            if block.kind != "code" or block.language not in guide_pages.PROGRAMS:
                continue
            where = f"{page}:{block.line}"
            if block.output is None:
                print(f"{where}: a {block.language} program without the output it prints", file=sys.stderr)
                missing += 1
                continue
            name = f"{os.path.splitext(os.path.basename(page))[0]}-{block.line}.{EXTENSIONS[block.language]}"
            # Scripts as the script host reads them: ANSI, Windows line ends.
            with open(os.path.join(folder, name), "w", encoding="cp1252", newline="\r\n") as program:
                program.write(block.text)
            with open(os.path.join(folder, name + ".expected"), "w", encoding="utf-8") as expected:
                expected.write(block.output.text)
            print(name, where)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
