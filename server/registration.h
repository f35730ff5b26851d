// Self-registration: the registry entries of the application identifier and
// of the class, from the registry scripts that the library carries, and the
// registration of its type library.
#pragma once

#include <windows.h>

// The object map entry's registry update: runs the class's script.
HRESULT UpdateBinaryFileRegistry(BOOL registering) noexcept;

HRESULT RegisterServer() noexcept;
HRESULT UnregisterServer() noexcept;
