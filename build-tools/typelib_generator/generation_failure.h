// Every platform call of the generator is checked: a library that cannot be
// made must stop the build, and the message must say which step failed.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

namespace brindlemoss::typelib_generator {

struct GenerationFailure {
    std::wstring step;
    HRESULT result;
};

// Throws GenerationFailure for a failed HRESULT; `subject` names what the step was about.
inline void Check(HRESULT result, const wchar_t* step, const wchar_t* subject)
{
    if (FAILED(result)) throw GenerationFailure{std::wstring(step) + L" " + subject, result};
}

// The creation interfaces take in-parameters as non-const strings.
inline LPOLESTR Text(const wchar_t* text)
{
    return const_cast<LPOLESTR>(text);
}

} // namespace brindlemoss::typelib_generator
