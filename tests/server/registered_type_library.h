// Registering the type library that the built DLL carries, as installing the
// DLL would, for tests of late binding.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

// The Windows path of the built Brindlemoss.dll.
std::wstring BuiltDllPath();

HRESULT RegisterBuiltTypeLibrary();
HRESULT UnregisterBuiltTypeLibrary();

// The references held on a type information, read without changing them.
ULONG TypeInfoReferences(ITypeInfo* info);
