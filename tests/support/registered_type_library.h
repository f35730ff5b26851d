// Registering the type library that the built DLL carries, as installing the
// DLL would, for tests of late binding.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "test_environment.h"

#include <string>

HRESULT RegisterBuiltTypeLibrary();
HRESULT UnregisterBuiltTypeLibrary();

// The references held on a type information, read without changing them.
ULONG TypeInfoReferences(ITypeInfo* info);
