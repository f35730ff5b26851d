// An exported function of a loaded DLL, by name, as the type it has.
#pragma once

#include <windows.h>

template <class Function>
Function ExportOf(HMODULE module, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
