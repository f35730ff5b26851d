# The guide in the release: sourced by make-dist.sh after tools/driver.sh.

# stage_guide <tree's root> <staged folder> <version>: the users' pages as
# HTML in <staged folder>/docs and the front page as README.txt, with
# Windows line ends, rendered from the pages of the tree.
stage_guide() {
    guide_work=$(mktemp -d)
    python3 "$1/packaging/render_guide.py" "$1" "$guide_work" "$3" || { rm -rf "$guide_work"; return 1; }
    mkdir -p "$2/docs"
    crlf "$guide_work/README.txt" "$2/README.txt"
    for page in "$guide_work"/docs/*.html; do
        crlf "$page" "$2/docs/${page##*/}"
    done
    rm -rf "$guide_work"
}
