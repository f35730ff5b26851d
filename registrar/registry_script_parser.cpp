// The grammar, as far as these scripts need it:
//   script := { root '{' { key } '}' }
//   key    := [ForceRemove | NoRemove] name ['=' s 'text'] ['{' { key | value } '}']
//   value  := [NoRemove] val name '=' s 'text'
// Keywords are compared without regard to case; only the string type "s"
// is known, and "Delete" is refused rather than read as a key's name.
#include "registry_script.h"

#include "registry_script_tokens.h"

#include <cstddef>

namespace brindlemoss {
namespace {

// The registry holds no deeper tree, and the limit bounds the recursion
// that a hostile script could otherwise drive down the stack.
constexpr int kMaxNesting = 512;

bool EqualsIgnoringCase(const std::wstring& text, const wchar_t* word)
{
    return CompareStringOrdinal(text.c_str(), -1, word, -1, TRUE) == CSTR_EQUAL;
}

struct RootName {
    const wchar_t* name;
    HKEY key;
};

const RootName kRootNames[] = {
    {L"HKCR", HKEY_CLASSES_ROOT},        {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {L"HKCU", HKEY_CURRENT_USER},        {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {L"HKLM", HKEY_LOCAL_MACHINE},       {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {L"HKU", HKEY_USERS},                {L"HKEY_USERS", HKEY_USERS},
    {L"HKPD", HKEY_PERFORMANCE_DATA},    {L"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
    {L"HKDD", HKEY_DYN_DATA},            {L"HKEY_DYN_DATA", HKEY_DYN_DATA},
    {L"HKCC", HKEY_CURRENT_CONFIG},      {L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
};

const wchar_t* const kReservedWords[] = {L"ForceRemove", L"NoRemove", L"val", L"Delete"};

class Parser {
public:
    explicit Parser(const std::vector<ScriptToken>& tokens) : tokens_(tokens) {}

    HRESULT ParseScript(std::vector<ScriptRoot>& roots)
    {
        while (next_ < tokens_.size()) {
            ScriptRoot root{};
            if (!AcceptRoot(root.key)) return kRegistryScriptInvalid;
            if (!Accept(TokenKind::OpenBrace)) return kRegistryScriptInvalid;
            const HRESULT hr = ParseBlock(root.keys, false, 1);
            if (FAILED(hr)) return hr;
            roots.push_back(std::move(root));
        }
        return S_OK;
    }

private:
    // The entries of a block whose opening brace has been read, up to and
    // including its closing brace.
    HRESULT ParseBlock(std::vector<ScriptEntry>& entries, bool valuesAllowed, int depth)
    {
        if (depth > kMaxNesting) return kRegistryScriptInvalid;
        while (!Accept(TokenKind::CloseBrace)) {
            if (next_ == tokens_.size()) return kRegistryScriptInvalid;
            ScriptEntry entry;
            const HRESULT hr = ParseEntry(entry, valuesAllowed, depth);
            if (FAILED(hr)) return hr;
            entries.push_back(std::move(entry));
        }
        return S_OK;
    }

    HRESULT ParseEntry(ScriptEntry& entry, bool valuesAllowed, int depth)
    {
        entry.forceRemove = AcceptKeyword(L"ForceRemove");
        if (!entry.forceRemove) entry.noRemove = AcceptKeyword(L"NoRemove");
        entry.isNamedValue = AcceptKeyword(L"val");
        if (entry.isNamedValue) {
            if (!valuesAllowed || entry.forceRemove) return kRegistryScriptInvalid;
            // An empty name would be the key's default value, which "=" sets.
            if (!AcceptName(entry.name) || entry.name.empty()) return kRegistryScriptInvalid;
            if (!Accept(TokenKind::Equals) || !AcceptStringData(entry.data)) return kRegistryScriptInvalid;
            return S_OK;
        }
        if (!AcceptName(entry.name) || !IsSingleKeyName(entry.name)) return kRegistryScriptInvalid;
        if (Accept(TokenKind::Equals) && !AcceptStringData(entry.data)) return kRegistryScriptInvalid;
        if (Accept(TokenKind::OpenBrace)) return ParseBlock(entry.entries, true, depth + 1);
        return S_OK;
    }

    // An empty name would open the parent key itself and a back-slash would
    // reach a key below another one, either of which unregistration would
    // then delete: a key's name is one non-empty step.
    static bool IsSingleKeyName(const std::wstring& name)
    {
        return !name.empty() && name.find(L'\\') == std::wstring::npos;
    }

    bool Accept(TokenKind kind)
    {
        if (next_ == tokens_.size() || tokens_[next_].kind != kind) return false;
        ++next_;
        return true;
    }

    static bool IsKeyword(const ScriptToken& token, const wchar_t* word)
    {
        return token.kind == TokenKind::Word && !token.replaced && EqualsIgnoringCase(token.text, word);
    }

    bool AcceptKeyword(const wchar_t* word)
    {
        if (next_ == tokens_.size() || !IsKeyword(tokens_[next_], word)) return false;
        ++next_;
        return true;
    }

    bool AcceptRoot(HKEY& key)
    {
        for (const RootName& root : kRootNames) {
            if (AcceptKeyword(root.name)) {
                key = root.key;
                return true;
            }
        }
        return false;
    }

    bool AcceptName(std::wstring& name)
    {
        if (next_ == tokens_.size()) return false;
        const ScriptToken& token = tokens_[next_];
        if (token.kind != TokenKind::Word && token.kind != TokenKind::Quoted) return false;
        for (const wchar_t* reserved : kReservedWords) {
            if (IsKeyword(token, reserved)) return false;
        }
        name = token.text;
        ++next_;
        return true;
    }

    // "s" and a quoted string.
    bool AcceptStringData(std::optional<std::wstring>& data)
    {
        if (!AcceptKeyword(L"s")) return false;
        if (next_ == tokens_.size() || tokens_[next_].kind != TokenKind::Quoted) return false;
        data = tokens_[next_++].text;
        return true;
    }

    const std::vector<ScriptToken>& tokens_;
    std::size_t next_ = 0;
};

} // namespace

HRESULT ParseRegistryScript(const wchar_t* script, const ReplacementVariables& variables,
                            std::vector<ScriptRoot>& roots)
{
    std::vector<ScriptToken> tokens;
    const HRESULT hr = TokenizeRegistryScript(script, variables, tokens);
    if (FAILED(hr)) return hr;
    return Parser(tokens).ParseScript(roots);
}

} // namespace brindlemoss
