// The text that WriteString is timed on.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstddef>

namespace bench {

// `units` UTF-16 code units of words in ASCII, in other BMP scripts (Latin-1
// letters, Greek, Cyrillic, CJK) and in characters beyond the BMP (emoji,
// CJK extension B) as surrogate pairs, mixed as in real text: a run of one
// kind, then a space or a punctuation mark. The same text on every run.
// The caller frees it with SysFreeString.
BSTR MakeMixedText(std::size_t units);

} // namespace bench
