// Self-registration: the application identifier's registry script, each
// class's own registry update, then the type library; removal in the
// opposite order. Nothing is undone across steps.
#pragma once

#include "object_map.h"
#include "registry_script_runner.h"

#include <windows.h>

// DllRegisterServer and DllUnregisterServer of a library whose classes are
// in `map`, whose resources are in `module`, and whose application
// identifier is registered by `appIdScript`. An exception (memory exhausted)
// passes to the export, which answers it.
HRESULT RegisterServer(const CObjectMap& map, HINSTANCE module, const RegistryScript& appIdScript);
HRESULT UnregisterServer(const CObjectMap& map, HINSTANCE module, const RegistryScript& appIdScript);
