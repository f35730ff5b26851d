// Registering the type library that the library carries as TYPELIB 1, or,
// where it cannot be loaded from there, the ".tlb" file beside the library;
// from a path of MAX_PATH characters or more, through its short form.
// Each raises std::bad_alloc when memory runs out.
#pragma once

#include "registration_scope.h"

#include <windows.h>
#include <oaidl.h>

class ClassesRoot;

HRESULT LoadModuleTypeLibrary(HINSTANCE module, ITypeLib** library, BSTR* path);
// For the machine (RegisterTypeLib) or for the current user
// (RegisterTypeLibForUser, which Windows has since Vista; without it
// HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND)).
HRESULT RegisterTypeLibrary(HINSTANCE module, RegistrationScope scope);
// `root` is the caller's open classes root of the registration's scope:
// where the interfaces' keys are removed when the platform cannot.
HRESULT UnregisterTypeLibrary(HINSTANCE module, const ClassesRoot& root);

// While the other architecture's copy is registered (registry_views.h):
// removes only what registering the library wrote into this view and for
// this platform below `classesRoot`, the Interface keys of its interfaces
// and its platform subkey TypeLib\{LIBID}\<version>\<locale>\win32 or
// win64, and leaves the rest of TypeLib\{LIBID} to the other copy.
HRESULT UnregisterTypeLibraryFromOwnView(HINSTANCE module, HKEY classesRoot);
