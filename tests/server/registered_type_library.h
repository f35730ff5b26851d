// Registering the type library that the built DLL carries, as installing the
// DLL would, for tests of late binding.
#pragma once

#include <windows.h>

#include <string>

// The Windows path of the built Brindlemoss.dll.
std::wstring BuiltDllPath();

HRESULT RegisterBuiltTypeLibrary();
HRESULT UnregisterBuiltTypeLibrary();
