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
