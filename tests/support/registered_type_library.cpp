/*
 * Registers and unregisters the built DLL's type library, and measures how many references others
 * hold on one of its type descriptions. The counter takes a baseline at construction, and Taken
 * compares the present count with it.
 */
#include "registered_type_library.h"
#include "architecture.h"

#include "Brindlemoss.h"
#include "test_environment.h"

#include <gtest/gtest.h>
#include <oleauto.h>

HRESULT RegisterBuiltTypeLibrary()
{
    const std::wstring path = BuiltDllPath();
    Microsoft::WRL::ComPtr<ITypeLib> library;
    // REGKIND_NONE loads without registering; the next call does that explicitly.
    const HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
    if (FAILED(hr)) return hr;
    return RegisterTypeLib(library.Get(), const_cast<OLECHAR*>(path.c_str()), nullptr);
}

HRESULT UnregisterBuiltTypeLibrary()
{
    return UnRegisterTypeLib(LIBID_BrindlemossLib, 1, 0, 0, kTargetSystem);
}

TypeInfoReferencesTaken::TypeInfoReferencesTaken()
{
    const HRESULT registered = RegisterBuiltTypeLibrary();
    EXPECT_EQ(registered, S_OK);
    if (registered != S_OK) return;
    Microsoft::WRL::ComPtr<ITypeLib> library;
    EXPECT_EQ(LoadRegTypeLib(LIBID_BrindlemossLib, 1, 0, 0, &library), S_OK);
    if (!library) return;
    EXPECT_EQ(library->GetTypeInfoOfGuid(IID_IBinaryFile, &info_), S_OK);
    if (info_) start_ = Held(info_.Get());
}

long TypeInfoReferencesTaken::Taken() const
{
    // Requires Counting(). The owner's own reference is in both figures and cancels out: 2 at the
    // start and 3 now gives 1. Signed, as the count may also fall.
    return static_cast<long>(Held(info_.Get())) - static_cast<long>(start_);
}

// Read without changing them.
ULONG TypeInfoReferencesTaken::Held(ITypeInfo* info)
{
    info->AddRef();
    return info->Release();
}
