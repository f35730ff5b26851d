// The key below which a registration of either scope writes: the same keys
// go below either; only the root differs.
#pragma once

#include "registration_scope.h"
#include "unique_resource.h"

#include <windows.h>

class ClassesRoot {
public:
    // HRESULT_FROM_WIN32 of the error when the user's classes key can be
    // neither opened nor created.
    HRESULT Open(RegistrationScope scope) noexcept;

    RegistrationScope Scope() const noexcept { return scope_; }
    // Open while this object lives; HKEY_CLASSES_ROOT itself for the machine.
    HKEY Key() const noexcept { return scope_ == RegistrationScope::User ? userClasses_.get() : HKEY_CLASSES_ROOT; }

private:
    RegistrationScope scope_ = RegistrationScope::Machine;
    brindlemoss::UniqueHkey userClasses_;
};

// True for DllInstall's command line "user", in any letter case.
bool IsUserCommandLine(const wchar_t* commandLine) noexcept;
