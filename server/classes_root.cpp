#include "classes_root.h"

HRESULT ClassesRoot::Open(RegistrationScope scope) noexcept
{
    scope_ = scope;
    userClasses_.reset();
    if (scope == RegistrationScope::Machine) return S_OK;
    // Windows always has the key; a new profile elsewhere may lack it.
    const LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_READ | KEY_WRITE, nullptr, userClasses_.put(), nullptr);
    return HRESULT_FROM_WIN32(status);
}

bool IsUserCommandLine(const wchar_t* commandLine) noexcept
{
    return commandLine && CompareStringOrdinal(commandLine, -1, L"user", -1, TRUE) == CSTR_EQUAL;
}
