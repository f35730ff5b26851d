"""check_snippets.py <tree's root> <type library dump> <assembly manifest>

Checks the guide's snippets against what the built DLL declares: the
type library as type_library_dump prints it, and the ProgIDs of the
assembly manifest that the build writes from the registry's identifiers.
In every code block each ProgID must be one of the class's; in the blocks
of hosts that call through the type library (VBA, PowerShell, Python, C#,
C++ with #import) each library-qualified type and each encoding's name must
exist, and each call on the object (`file.Method(...)`) must name a method,
only parameters of that method as named arguments, and between the
method's required and total number of arguments. A C# interface
declaration must give each method its dispatch id and parameter names."""
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import guide_pages  # noqa: E402

BOUND = ("vba", "powershell", "python", "csharp", "cpp-import", "vbscript-windows", "vbscript-action")
PROGID = re.compile(r"\bBrindlemoss\.[A-Za-z]\w*(?:\.\d+)?\b(?!\.\w)")
NOT_PROGIDS = {"Brindlemoss.dll", "Brindlemoss.h", "Brindlemoss.tlb"}
CALL = re.compile(r"\$?\bfile(?:->|\.)(\w+)")
NAMED = {"vba": r"^(\w+):=", "python": r"^(\w+)=(?!=)", "csharp": r"^(\w+):(?!:)"}


def read_library(path):
    library = {"types": set(), "constants": set(), "methods": {}, "name": None}
    with open(path, encoding="utf-8") as dump:
        for line in dump:
            words = line.split()
            if not words:
                continue
            if words[0] == "library":
                library["name"] = words[1]
            elif words[0] == "type":
                library["types"].add(words[1])
            elif words[0] == "constant":
                library["constants"].add(words[1])
            elif words[0] == "method":
                library["methods"][words[1]] = (int(words[2]), int(words[3]), int(words[4]), words[5:])
    return library


def read_progids(path):
    progids = set()
    for element in ElementTree.parse(path).iter():
        tag = element.tag.split("}")[-1]
        if tag == "comClass":
            progids.add(element.get("progid"))
        elif tag == "progid":
            progids.add(element.text.strip())
    return progids


def arguments_after(text, start, language):
    """The arguments of a call whose method name ends at start: in
    parentheses, or (VBA, VBScript) the rest of the statement."""
    rest = text[start:]
    if rest.lstrip(" ").startswith("("):
        opened = rest.index("(")
        depth, quote, i = 0, None, opened
        for i in range(opened, len(rest)):
            c = rest[i]
            if quote:
                quote = None if c == quote else quote
            elif c in "\"'":
                quote = c
            elif c == "(":
                depth += 1
            elif c == ")":
                depth -= 1
                if depth == 0:
                    break
        inner = rest[opened + 1:i]
    elif language.startswith(("vba", "vbscript")) and rest.startswith(" "):
        inner = re.split(r"\s'|\n|:\s", rest, maxsplit=1)[0]
    else:
        return None
    parts, depth, quote, current = [], 0, None, ""
    for c in inner:
        if quote:
            quote = None if c == quote else quote
        elif c in "\"'":
            quote = c
        elif c in "([":
            depth += 1
        elif c in ")]":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(current.strip())
            current = ""
            continue
        current += c
    if current.strip():
        parts.append(current.strip())
    return parts


def check_block(block, library, progids, complain):
    text = block.text
    for match in PROGID.finditer(text):
        if match.group(0) not in NOT_PROGIDS and match.group(0) not in progids:
            complain(f"ProgID {match.group(0)} is not one of the class's ({', '.join(sorted(progids))})")
    if block.language not in BOUND:
        return
    for match in re.finditer(r"\b(\w+)\.(\w+)\b", text):
        if match.group(1) == library["name"] and match.group(2) not in library["types"]:
            complain(f"{match.group(0)}: the library has no type {match.group(2)}")
        if match.group(1) != library["name"] and match.group(1).startswith("Brindlemoss") and match.group(1) != "Brindlemoss":
            complain(f"{match.group(0)}: the library is named {library['name']}")
    for match in re.finditer(r"\bUTIL_ENCODE_TYPE_\w+", text):
        if match.group(0) not in library["constants"]:
            complain(f"{match.group(0)} is no member of UTIL_ENCODE_TYPE")
    for match in re.finditer(r"\b(?:New|As)\s+(?:(\w+)\.)?(\w+)", text):
        qualifier, name = match.groups()
        if not name.startswith(("Binary", "IBinary", "UTIL_")):
            continue
        if name not in library["types"]:
            complain(f"{match.group(0)}: the library has no type {name}")
        if qualifier and qualifier != library["name"]:
            complain(f"{match.group(0)}: a type is qualified by its library's name, {library['name']}")
    for match in CALL.finditer(text):
        method = match.group(1)
        if method not in library["methods"]:
            complain(f"{match.group(0)}: IBinaryFile has no method {method}")
            continue
        arguments = arguments_after(text, match.end(), block.language)
        if arguments is None:
            continue
        _, required, optional, names = library["methods"][method]
        pattern = NAMED.get(block.language)
        for argument in arguments:
            named = re.match(pattern, argument) if pattern else None
            if named and named.group(1) not in names:
                complain(f"{method}: no parameter named {named.group(1)} (the library names {', '.join(names)})")
        if not required <= len(arguments) <= required + optional:
            complain(f"{method} takes {required} to {required + optional} arguments, given {len(arguments)}")
    for match in re.finditer(r"\[DispId\((\d+)\)\]\s*\w+\s+(\w+)", text):
        dispid, method = int(match.group(1)), match.group(2)
        if method not in library["methods"]:
            complain(f"interface declaration: IBinaryFile has no method {method}")
            continue
        parameters = arguments_after(text, match.end(), block.language) or []
        declared = [re.sub(r"\s*=.*", "", re.sub(r"\[[^\]]*\]", "", p)).split()[-1] for p in parameters]
        expected_id, _, _, names = library["methods"][method]
        if dispid != expected_id or declared != names:
            complain(f"interface declaration of {method}: [DispId({dispid})] ({', '.join(declared)}), "
                     f"the library says [DispId({expected_id})] ({', '.join(names)})")


def main():
    root, dump, manifest = sys.argv[1:4]
    library = read_library(dump)
    progids = read_progids(manifest)
    failures = 0
    checked = 0
    for page in guide_pages.pages(root):
        for block in guide_pages.read(os.path.join(root, page)):
            if block.kind != "code":
                continue
            checked += 1

            def complain(message, where=f"{page}:{block.line}"):
                nonlocal failures
                failures += 1
                print(f"FAIL {where}: {message}")

            check_block(block, library, progids, complain)
    print(f"snippets against the type library: {checked} blocks, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
