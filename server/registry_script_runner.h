// Running one of the registry scripts that the library carries.
#pragma once

#include <windows.h>

// Runs the script that `module` carries as resource `resourceId` (type
// "REGISTRY") with a registrar of its own, after adding the module object's
// common replacements and "Module", the library's own path, and with the
// script's HKCR blocks run against `classesRoot`.
// Raises std::bad_alloc when memory runs out on the way to the registrar.
HRESULT RunRegistryScript(HINSTANCE module, UINT resourceId, bool registering, HKEY classesRoot);
