// Registering the type library that the library carries as TYPELIB 1, or,
// where it cannot be loaded from there, the ".tlb" file beside the library.
// Each raises std::bad_alloc when memory runs out.
#pragma once

#include <windows.h>
#include <oaidl.h>

HRESULT LoadModuleTypeLibrary(HINSTANCE module, ITypeLib** library, BSTR* path);
HRESULT RegisterTypeLibrary(HINSTANCE module);
HRESULT UnregisterTypeLibrary(HINSTANCE module);

// While the other architecture's copy is registered (registry_views.h):
// removes only what registering the library wrote into this view and for
// this platform, the Interface keys of its interfaces and its platform
// subkey TypeLib\{LIBID}\<version>\<locale>\win32 or win64, and leaves
// the rest of TypeLib\{LIBID} to the other copy.
HRESULT UnregisterTypeLibraryFromOwnView(HINSTANCE module);
