// Registering the type library that the library carries as TYPELIB 1, or,
// where it cannot be loaded from there, the ".tlb" file beside the library.
#pragma once

#include <windows.h>
#include <oaidl.h>

HRESULT LoadModuleTypeLibrary(HINSTANCE module, ITypeLib** library, BSTR* path) noexcept;
HRESULT RegisterTypeLibrary(HINSTANCE module) noexcept;
HRESULT UnregisterTypeLibrary(HINSTANCE module) noexcept;
