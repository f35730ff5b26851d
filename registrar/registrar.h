// The registrar: runs a registry script, with its replacement variables
// filled in, for registration or unregistration.
//
// Results: S_OK; E_INVALIDARG for a null argument; E_OUTOFMEMORY when
// memory runs out; kRegistryScriptInvalid (HRESULT_FROM_WIN32(
// ERROR_INVALID_DATA), 0x8007000D) for a malformed script or a reference to
// an unknown variable, in which case nothing is written; otherwise the
// registry's first error, as HRESULT_FROM_WIN32.
#pragma once

#include "registry_script.h"
#include "replacement_variables.h"

#include <windows.h>

class CRegistrar {
public:
    // Names are compared without regard to case; of two variables with the
    // same name the first one added is used. A value is inserted as it is
    // and never read as script text, except that inside a quoted string
    // each doubled quote in it stands for one, as in the script's own text.
    HRESULT AddReplacement(const wchar_t* name, const wchar_t* value) noexcept;
    // The same for a value that is inserted as the literal it is, quotes
    // included, also inside a quoted string: a path, say.
    HRESULT AddLiteral(const wchar_t* name, const wchar_t* value) noexcept;

    // Runs the script's blocks for `scriptRoot` (HKEY_CLASSES_ROOT, say)
    // against `target` instead, a key that the caller keeps open while Run
    // runs. One root is mapped; a second call replaces the first.
    void MapRoot(HKEY scriptRoot, HKEY target) noexcept { mapping_ = {scriptRoot, target}; }

    // Reads the whole script, then runs its root blocks in order, stopping
    // at the first failure. A root block that fails to register is
    // unregistered again; the blocks before it stay.
    HRESULT Run(const wchar_t* script, bool registering) noexcept;

private:
    HRESULT Add(const wchar_t* name, const wchar_t* value, brindlemoss::VariableForm form) noexcept;

    brindlemoss::ReplacementVariables variables_;
    struct RootMapping {
        HKEY scriptRoot = nullptr;
        HKEY target = nullptr;
    } mapping_;
};
