// The words of a registry script. Variable references are replaced while a
// token is read, inside that token: a value can neither end the token nor
// be read again, so no value changes the structure of the script.
#pragma once

#include "replacement_variables.h"

#include <windows.h>

#include <string>
#include <vector>

namespace brindlemoss {

enum class TokenKind {
    Word,   // a run of characters up to white space
    Quoted, // '...', with '' standing for one quote
    OpenBrace,
    CloseBrace,
    Equals,
};

struct ScriptToken {
    TokenKind kind;
    std::wstring text;
    // A word that took text from a variable is a name, never a keyword or
    // a brace, whatever the value spells.
    bool replaced = false;
};

// S_OK, or kRegistryScriptInvalid for an unterminated string or reference,
// an unknown variable or a string run together with what follows it.
// Throws std::bad_alloc.
HRESULT TokenizeRegistryScript(const wchar_t* script, const ReplacementVariables& variables,
                               std::vector<ScriptToken>& tokens);

} // namespace brindlemoss
