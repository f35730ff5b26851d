#include "replacement_variables.h"

#include <windows.h>

namespace brindlemoss {

void ReplacementVariables::Add(const wchar_t* name, const wchar_t* value)
{
    variables_.emplace_back(name, value);
}

const std::wstring* ReplacementVariables::Find(const wchar_t* name, std::size_t length) const noexcept
{
    for (const auto& [storedName, value] : variables_) {
        if (storedName.size() != length) continue;
        // Ordinal: the scripts' names must not match differently from one
        // user locale to another.
        if (CompareStringOrdinal(storedName.data(), static_cast<int>(length), name, static_cast<int>(length), TRUE) ==
            CSTR_EQUAL) {
            return &value;
        }
    }
    return nullptr;
}

} // namespace brindlemoss
