#include "registry_script_tokens.h"

#include "registry_script.h"
#include "script_quoting.h"

namespace brindlemoss {
namespace {

constexpr wchar_t kQuote = kScriptQuote;
constexpr wchar_t kPercent = L'%';

bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

class Tokenizer {
public:
    Tokenizer(const wchar_t* script, const ReplacementVariables& variables) : next_(script), variables_(variables) {}

    HRESULT Read(std::vector<ScriptToken>& tokens)
    {
        for (;;) {
            while (IsSpace(*next_)) ++next_;
            if (*next_ == L'\0') return S_OK;
            ScriptToken token{TokenKind::Word, {}};
            const HRESULT hr = *next_ == kQuote ? ReadQuoted(token) : ReadWord(token);
            if (FAILED(hr)) return hr;
            tokens.push_back(std::move(token));
        }
    }

private:
    HRESULT ReadQuoted(ScriptToken& token)
    {
        token.kind = TokenKind::Quoted;
        ++next_;
        for (;;) {
            const wchar_t c = *next_;
            if (c == L'\0') return kRegistryScriptInvalid;
            if (c == kPercent) {
                const HRESULT hr = ReadReference(token, true);
                if (FAILED(hr)) return hr;
                continue;
            }
            ++next_;
            if (c == kQuote) {
                // A lone quote ends the string and a doubled one adds a single quote: 'it''s'
                // yields it's.
                if (*next_ != kQuote) break;
                ++next_;
            }
            token.text += c;
        }
        // A string run together with what follows would leave its meaning to guesswork.
        if (*next_ != L'\0' && !IsSpace(*next_)) return kRegistryScriptInvalid;
        return S_OK;
    }

    // Only white space ends a word, so a quote inside one is an ordinary character and a%X%b stays
    // one token.
    HRESULT ReadWord(ScriptToken& token)
    {
        while (*next_ != L'\0' && !IsSpace(*next_)) {
            if (*next_ == kPercent) {
                const HRESULT hr = ReadReference(token, false);
                if (FAILED(hr)) return hr;
                continue;
            }
            token.text += *next_++;
        }
        if (!token.replaced) {
            // Punctuation counts only when it stands alone: "Key{" is one word, "Key {" is two
            // tokens.
            if (token.text == L"{") token.kind = TokenKind::OpenBrace;
            if (token.text == L"}") token.kind = TokenKind::CloseBrace;
            if (token.text == L"=") token.kind = TokenKind::Equals;
        }
        return S_OK;
    }

    // At a '%': appends one '%' for "%%", else the named variable's value.
    HRESULT ReadReference(ScriptToken& token, bool quoted)
    {
        const wchar_t* const name = ++next_;
        while (*next_ != kPercent) {
            // The reference must close inside its own token.
            if (*next_ == L'\0' || *next_ == kQuote || IsSpace(*next_)) return kRegistryScriptInvalid;
            ++next_;
        }
        const std::size_t length = static_cast<std::size_t>(next_ - name);
        ++next_;
        if (length == 0) {
            token.text += kPercent;
            return S_OK;
        }
        const ReplacementVariable* variable = variables_.Find(name, length);
        if (!variable) return kRegistryScriptInvalid;
        if (quoted && variable->form == VariableForm::ScriptText) {
            AppendAsQuotedText(variable->value, token.text);
        } else {
            token.text += variable->value;
        }
        token.replaced = true;
        return S_OK;
    }

    const wchar_t* next_;
    const ReplacementVariables& variables_;
};

} // namespace

HRESULT TokenizeRegistryScript(const wchar_t* script, const ReplacementVariables& variables,
                               std::vector<ScriptToken>& tokens)
{
    return Tokenizer(script, variables).Read(tokens);
}

} // namespace brindlemoss
