// Self-registration: the application identifier's registry script, each
// class's own registry update, then the type library; removal in the
// opposite order. Nothing is undone across steps. The same keys go to the
// machine's classes or to the current user's (classes_root.h), never both.
#pragma once

#include "classes_root.h"
#include "object_map.h"

#include <windows.h>

// DllRegisterServer and DllUnregisterServer (scope Machine), and DllInstall
// for the user (scope User), of a library whose classes are in `map`, whose
// resources are in `module`, and whose application identifier is
// registered by its script `appIdScript`. An exception (memory exhausted)
// passes to the export, which answers it.
HRESULT RegisterServer(const CObjectMap& map, HINSTANCE module, UINT appIdScript, RegistrationScope scope);
HRESULT UnregisterServer(const CObjectMap& map, HINSTANCE module, UINT appIdScript, RegistrationScope scope);
