"""The guide in an installer package: README.txt and docs\\*.html in the
main install folder, beside the DLL, as make-msi.sh stages them in
guide/ beside the package's source."""
import os
from xml.sax.saxutils import quoteattr

# One pair of component codes per package, as for the server's components.
COMPONENT_CODES = {
    "x64": ("{5E0C3A4B-8D2F-4B7A-9C61-2F4E8A1D7B30}", "{A3B7E2D1-6C4F-4E9B-8A25-D1F3C7B9E482}"),
    "x86": ("{C81F6D2E-3B5A-4F07-A9D4-7E2B1C8F5A63}", "{2D9E4A7B-F1C3-4B68-9E5D-3A7C2F1B8D94}"),
}


def guide_files(base):
    """The staged guide's files, relative to base; none when nothing is staged."""
    folder = os.path.join(base, "guide")
    if not os.path.isdir(folder):
        return []
    pages = sorted(f"guide/docs/{name}" for name in os.listdir(os.path.join(folder, "docs")))
    return ["guide/README.txt"] + pages


def guide_components(package, win64, files, indent, names):
    """The guide's components, for the main folder's Directory, and their references."""
    if not files:
        return "", []
    pad = " " * indent
    readme, pages = files[0], files[1:]
    lines = [
        f'{pad}<Component Id="Guide" Guid="{COMPONENT_CODES[package][0]}" Win64="{win64}">',
        f'{pad}  <File Id="Guide.README" Name="{names("README.txt")}" Source={quoteattr(readme)} KeyPath="yes"/>',
        f"{pad}</Component>",
        f'{pad}<Directory Id="GuideFolder" Name="{names("docs")}">',
        f'{pad}  <Component Id="Guide.pages" Guid="{COMPONENT_CODES[package][1]}" Win64="{win64}">',
    ]
    for number, page in enumerate(pages):
        key = ' KeyPath="yes"' if number == 0 else ""
        lines.append(f'{pad}    <File Id="Guide.page{number}" Name={quoteattr(names(os.path.basename(page)))}'
                     f" Source={quoteattr(page)}{key}/>")
    lines += [
        f'{pad}    <RemoveFolder Id="RemoveGuideFolder" On="uninstall"/>',
        f"{pad}  </Component>",
        f"{pad}</Directory>",
    ]
    return "\n".join(lines), ["Guide", "Guide.pages"]
