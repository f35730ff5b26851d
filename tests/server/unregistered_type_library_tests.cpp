// Late binding before and after the type library is registered, in one
// process: a failed load is not remembered.
#include "binary_file_instance.h"
#include "registered_type_library.h"

#include <gtest/gtest.h>
#include <oleauto.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace {

TEST(UnregisteredTypeLibrary, CallsFailWithTheLoadsFailureUntilItIsRegistered)
{
    UnregisterBuiltTypeLibrary();
    ComPtr<ITypeLib> none;
    const HRESULT notRegistered = LoadRegTypeLib(LIBID_BrindlemossLib, 1, 0, 0, &none);
    ASSERT_TRUE(FAILED(notRegistered));

    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(CreateBinaryFile(nullptr, IID_IDispatch, reinterpret_cast<void**>(dispatch.GetAddressOf())), S_OK);
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(dispatch->GetTypeInfo(0, 0, &info), notRegistered);
    EXPECT_EQ(info, nullptr);
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Read")};
    DISPID id = 0;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), notRegistered);
    DISPPARAMS noArguments{};
    EXPECT_EQ(dispatch->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &noArguments, nullptr, nullptr, nullptr), notRegistered);

    ASSERT_EQ(RegisterBuiltTypeLibrary(), S_OK);
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 1);
    ComPtr<ITypeInfo> loaded;
    EXPECT_EQ(dispatch->GetTypeInfo(0, 0, &loaded), S_OK);
    EXPECT_NE(loaded.Get(), nullptr);
}

} // namespace
