// Quotes inside a script's quoted strings: '' stands for one quote, in the
// script's own text and in a variable given as script text.
#pragma once

#include <string>

namespace brindlemoss {

inline constexpr wchar_t kScriptQuote = L'\'';

// Appends `value` as the text of a quoted string reads it: each doubled
// quote as one. A lone quote, which in the script would end the string, is
// kept: a value never ends a token.
void AppendAsQuotedText(const std::wstring& value, std::wstring& text);

} // namespace brindlemoss
