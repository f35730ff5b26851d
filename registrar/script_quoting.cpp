/*
 * Doubles each quote in a value meant for a quoted script string, and folds each pair back into
 * one when appending.
 */
#include "script_quoting.h"

namespace brindlemoss {

std::wstring QuotedForScript(const std::wstring& value)
{
    std::wstring quoted;
    quoted.reserve(value.size());
    for (const wchar_t c : value) {
        quoted += c;
        if (c == kScriptQuote) quoted += c;
    }
    return quoted;
}

void AppendAsQuotedText(const std::wstring& value, std::wstring& text)
{
    for (std::size_t i = 0; i < value.size(); ++i) {
        text += value[i];
        // Three quotes in a row come out as two.
        if (value[i] == kScriptQuote && i + 1 < value.size() && value[i + 1] == kScriptQuote) ++i;
    }
}

} // namespace brindlemoss
