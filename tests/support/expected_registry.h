// What the library's two registry scripts write below the classes root.
#pragma once

#include "registry_scratch.h"

#include <windows.h>

#include <string>

// A GUID in registry form: braces, upper-case digits.
std::wstring RegistryFormOf(const GUID& guid);

// The application identifier's entries.
RegistryTree AppIdEntries();

// The class's entries, for a library at `modulePath`.
RegistryTree ClassEntries(const std::wstring& modulePath);

RegistryTree Merged(RegistryTree tree, const RegistryTree& more);

// What registration writes for a DLL at `modulePath`, without the type
// library's own keys: both scripts' entries.
RegistryTree ServerEntries(const std::wstring& modulePath);

// The lines of the tree without those of the type library's registration
// and of the interfaces it describes, which the platform writes. Key names
// compare without regard to case (the platform writes "Typelib").
RegistryTree WithoutTypeLibraryEntries(const RegistryTree& tree);
