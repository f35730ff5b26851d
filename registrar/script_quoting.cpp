#include "script_quoting.h"

namespace brindlemoss {

void AppendAsQuotedText(const std::wstring& value, std::wstring& text)
{
    for (std::size_t i = 0; i < value.size(); ++i) {
        text += value[i];
        // Three quotes in a row come out as two.
        if (value[i] == kScriptQuote && i + 1 < value.size() && value[i + 1] == kScriptQuote) ++i;
    }
}

} // namespace brindlemoss
