// Late binding before and after the type library is registered, in one
// process: a failed load is not remembered.
#include "binary_file_instance.h"
#include "late_bound_caller.h"
#include "registered_type_library.h"

#include <gtest/gtest.h>
#include <oleauto.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace {

TEST(UnregisteredTypeLibrary, CallsFailWithTheLoadsFailureUntilItIsRegistered)
{
    // The code of a direct load becomes the expected value, so the test pins no particular
    // HRESULT: the calls below must answer exactly what the load answers here.
    UnregisterBuiltTypeLibrary();
    ComPtr<ITypeLib> none;
    const HRESULT notRegistered = LoadRegTypeLib(LIBID_BrindlemossLib, 1, 0, 0, &none);
    ASSERT_TRUE(FAILED(notRegistered));

    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(CreateBinaryFile(nullptr, IID_IDispatch, reinterpret_cast<void**>(dispatch.GetAddressOf())), S_OK);
    // A non-null start shows that the failing call itself writes null. The made-up value must
    // never be released, hence a raw pointer and no ComPtr.
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(dispatch->GetTypeInfo(0, 0, &info), notRegistered);
    EXPECT_EQ(info, nullptr);
    LateBoundCaller late(dispatch);
    DISPID id = 0;
    EXPECT_EQ(late.IdOf(L"Read", &id), notRegistered);
    EXPECT_EQ(late.Invoke(1, {}), notRegistered);

    // The object and caller that failed above are used again: fresh ones would not show whether a
    // failure sticks.
    ASSERT_EQ(RegisterBuiltTypeLibrary(), S_OK);
    EXPECT_EQ(late.IdOf(L"Read", &id), S_OK);
    EXPECT_EQ(id, 1);
    ComPtr<ITypeInfo> loaded;
    EXPECT_EQ(dispatch->GetTypeInfo(0, 0, &loaded), S_OK);
    EXPECT_NE(loaded.Get(), nullptr);
}

} // namespace
