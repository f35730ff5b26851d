// Registering the type library that the built DLL carries, as installing the
// DLL would, for tests of late binding.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <wrl/client.h>

#include "test_environment.h"

#include <string>

HRESULT RegisterBuiltTypeLibrary();
HRESULT UnregisterBuiltTypeLibrary();

// The references that others take on IBinaryFile's type information, as
// the registered library serves it, counted from the owner's making: a
// loaded server keeps one while it is loaded and gives it back when it is
// unloaded. Registers the built type library first.
class TypeInfoReferencesTaken {
public:
    TypeInfoReferencesTaken();

    // False, with a test failure, when the type information cannot be had.
    bool Counting() const { return static_cast<bool>(info_); }
    // Those taken since the owner was made, less those given back.
    long Taken() const;

private:
    static ULONG Held(ITypeInfo* info);

    Microsoft::WRL::ComPtr<ITypeInfo> info_;
    ULONG start_ = 0;
};
