// Running one of the registry scripts that the library carries.
#pragma once

#include <windows.h>

#include <cstddef>

// A variable that a script receives in addition to the common ones: a GUID,
// given to the script in registry form.
struct ScriptVariable {
    const wchar_t* name;
    const GUID* value;
};

// A registry script of the library: its resource identifier (type
// "REGISTRY") and the variables it receives besides the common ones.
struct RegistryScript {
    UINT resourceId;
    const ScriptVariable* variables;
    std::size_t variableCount;
};

// Runs `script` from the resources of `module` with a registrar of its own,
// after adding the script's variables (those with a name and a value), the
// module object's common replacements and "Module", the library's own path.
// Raises std::bad_alloc when memory runs out on the way to the registrar.
HRESULT RunRegistryScript(HINSTANCE module, const RegistryScript& script, bool registering);
