# Sourced by make-dist.sh after the shell library: text files as the
# release carries them for Windows, and its third-party notices.

# A text file for Windows: CRLF line ends.
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; } # crlf <input> <output>
# The release's third-party notices, for Windows, from the linker maps of
# both trees ($x64, $x86).
write_notices() { # write_notices <version> <output>
    python3 "$root/release/generators/third_party_notices.py" --libraries "$root/release/generators/third_party_libraries.tsv" \
        --map "$x64/bin/Brindlemoss.map" --map "$x86/bin/Brindlemoss.map" --version "$1" --output "$2.lf" &&
        crlf "$2.lf" "$2" && rm -f "$2.lf"
}
