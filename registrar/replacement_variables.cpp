#include "replacement_variables.h"

#include <windows.h>

namespace brindlemoss {

void ReplacementVariables::Add(const wchar_t* name, const wchar_t* value, VariableForm form)
{
    variables_.push_back({name, value, form});
}

const ReplacementVariable* ReplacementVariables::Find(const wchar_t* name, std::size_t length) const noexcept
{
    for (const ReplacementVariable& variable : variables_) {
        const std::wstring& storedName = variable.name;
        if (storedName.size() != length) continue;
        // Ordinal: the scripts' names must not match differently from one
        // user locale to another.
        if (CompareStringOrdinal(storedName.data(), static_cast<int>(length), name, static_cast<int>(length), TRUE) ==
            CSTR_EQUAL) {
            return &variable;
        }
    }
    return nullptr;
}

} // namespace brindlemoss
