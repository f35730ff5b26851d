// Quotes inside a script's quoted strings: '' stands for one quote. A value
// that is meant for a quoted string is doubled once, where it is added as a
// variable, and read back once, where the string is read: both are here.
#pragma once

#include <string>

namespace brindlemoss {

inline constexpr wchar_t kScriptQuote = L'\'';

// `value` with every quote doubled, for a variable that a script quotes.
std::wstring QuotedForScript(const std::wstring& value);

// Appends `value` as the text of a quoted string reads it: each doubled
// quote as one. A lone quote, which in the script would end the string, is
// kept: a value never ends a token.
void AppendAsQuotedText(const std::wstring& value, std::wstring& text);

} // namespace brindlemoss
