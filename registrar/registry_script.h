// A registry script, read into the tree of keys and values that the
// registrar walks. Reading is finished before anything touches the
// registry, so a malformed script writes nothing.
#pragma once

#include "replacement_variables.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace brindlemoss {

// The result for a script that is malformed or names an unknown variable.
constexpr HRESULT kRegistryScriptInvalid = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);

// A key with its default value and block, or a named value ("val").
struct ScriptEntry {
    bool isNamedValue = false;
    bool forceRemove = false;
    bool noRemove = false;
    std::wstring name;
    // A key's default value, or a named value's data (always present then).
    std::optional<std::wstring> data;
    // A key's subkeys and named values, in script order.
    std::vector<ScriptEntry> entries;
};

struct ScriptRoot {
    HKEY key; // predefined, or the key a root is mapped to; never closed here
    std::vector<ScriptEntry> keys;
};

// S_OK or kRegistryScriptInvalid; throws std::bad_alloc.
HRESULT ParseRegistryScript(const wchar_t* script, const ReplacementVariables& variables,
                            std::vector<ScriptRoot>& roots);

} // namespace brindlemoss
