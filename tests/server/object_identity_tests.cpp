// What a client observes of a BinaryFile object's identity: its views,
// reference counts, module locks, safety options and aggregation.
#include "aggregate_controller.h"
#include "binary_file_instance.h"
#include "error_objects.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>
#include <objsafe.h>
#include <wrl/client.h>

#include <memory>

using brindlemoss::UniqueVariant;
using Microsoft::WRL::ComPtr;

namespace {

// A failed query is recorded but does not stop the test, and the pointer returned is then empty.
// Tests that need the view to continue check it with ASSERT_TRUE. The result owns its own
// reference.
template <class Interface>
ComPtr<Interface> Query(IUnknown* object, REFIID iid)
{
    ComPtr<Interface> result;
    EXPECT_EQ(object->QueryInterface(iid, reinterpret_cast<void**>(result.GetAddressOf())), S_OK);
    return result;
}

ComPtr<IUnknown> NewObject()
{
    ComPtr<IUnknown> object;
    EXPECT_EQ(CreateBinaryFile(nullptr, IID_IUnknown, reinterpret_cast<void**>(object.GetAddressOf())), S_OK);
    return object;
}

TEST(ObjectIdentity, ViewsAndTheIdentityPointer)
{
    ComPtr<IUnknown> object = NewObject();
    IUnknown* identity = object.Get();
    // Holding each view in an IUnknown pointer keeps the address that QueryInterface returned, so
    // views can be compared directly. IDispatch and IBinaryFile share the identity's address,
    // while the two views below have their own.
    EXPECT_EQ(Query<IUnknown>(identity, IID_IDispatch).Get(), identity);
    EXPECT_EQ(Query<IUnknown>(identity, IID_IBinaryFile).Get(), identity);
    ComPtr<IUnknown> errorInfo = Query<IUnknown>(identity, IID_ISupportErrorInfo);
    ComPtr<IUnknown> safety = Query<IUnknown>(identity, IID_IObjectSafety);
    EXPECT_NE(errorInfo.Get(), identity);
    EXPECT_NE(safety.Get(), identity);
    EXPECT_NE(errorInfo.Get(), safety.Get());
    // COM requires that asking for IUnknown gives the same pointer from whichever view the
    // question starts. The object also keeps a single address for IObjectSafety.
    for (IUnknown* view : {identity, errorInfo.Get(), safety.Get()}) {
        EXPECT_EQ(Query<IUnknown>(view, IID_IUnknown).Get(), identity);
        EXPECT_EQ(Query<IUnknown>(view, IID_IObjectSafety).Get(), safety.Get());
    }

    // The pointer starts as a non-null value so that the check below proves the failed query
    // cleared it.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(identity->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(identity->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST(ObjectIdentity, CountsAndTheModuleLock)
{
    // This needs a process with no live objects, so an object leaked by an earlier test in the
    // same process would fail here first.
    ASSERT_EQ(ProcessServer().CanUnloadNow(), S_OK);
    ComPtr<IUnknown> object = NewObject();
    ASSERT_TRUE(object);
    EXPECT_EQ(ProcessServer().CanUnloadNow(), S_FALSE);
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    // Every view counts on the one object.
    ComPtr<IUnknown> safety = Query<IUnknown>(object.Get(), IID_IObjectSafety);
    ASSERT_TRUE(safety);
    // Reset returns the count left after its release. The object's own pointer still holds one,
    // and dropping that one gives zero, destroys the object and lets the module unload again.
    EXPECT_EQ(safety.Reset(), 1u);
    EXPECT_EQ(object.Reset(), 0u);
    EXPECT_EQ(ProcessServer().CanUnloadNow(), S_OK);
}

TEST(ObjectIdentity, CreationFailures)
{
    ASSERT_EQ(ProcessServer().CanUnloadNow(), S_OK);
    void* object = reinterpret_cast<void*>(1);
    // The requested interface is not offered, so creation fails. It must clear the output and, as
    // the next check shows, leave no module lock behind.
    EXPECT_EQ(CreateBinaryFile(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(ProcessServer().CanUnloadNow(), S_OK);
    EXPECT_EQ(CreateBinaryFile(nullptr, IID_IUnknown, nullptr), E_POINTER);
}

TEST(ObjectIdentity, OnlyIBinaryFilePublishesErrorObjects)
{
    // The temporary from NewObject lives until the end of this statement. By then the view holds
    // its own reference, so the object survives.
    ComPtr<ISupportErrorInfo> errorInfo = Query<ISupportErrorInfo>(NewObject().Get(), IID_ISupportErrorInfo);
    EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IBinaryFile), S_OK);
    // S_FALSE is the answer even for IDispatch, although it has the same address as IBinaryFile:
    // the decision is made on the identifier and not on the pointer.
    for (const IID* iid : {&IID_IDispatch, &IID_IUnknown, &IID_ISupportErrorInfo, &IID_IObjectSafety, &IID_NULL}) {
        EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(*iid), S_FALSE);
    }
}

TEST(ObjectIdentity, TypeInfoCountAndIndex)
{
    ComPtr<IDispatch> dispatch = Query<IDispatch>(NewObject().Get(), IID_IDispatch);
    UINT count = 0;
    EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(dispatch->GetTypeInfoCount(nullptr), E_POINTER);
    // The index is tested before the output pointer, so a bad index with a null output reports the
    // index.
    EXPECT_EQ(dispatch->GetTypeInfo(1, 0, nullptr), DISP_E_BADINDEX);
}

const IID* const kOfferedInterfaces[] = {&IID_IUnknown, &IID_IDispatch, &IID_IBinaryFile, &IID_ISupportErrorInfo,
                                         &IID_IObjectSafety};

// Both outputs start at 99, which is no valid answer, so a zero must really have been written.
// Supported is 3 throughout: 1 is the untrusted-caller option and 2 the untrusted-data option.
void ExpectOptions(IObjectSafety* safety, REFIID iid, DWORD enabled)
{
    DWORD supported = 99, current = 99;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(iid, &supported, &current), S_OK);
    EXPECT_EQ(supported, 3u);
    EXPECT_EQ(current, enabled);
}

TEST(ObjectSafety, NewObjectsSupportBothOptionsAndEnableNone)
{
    ComPtr<IObjectSafety> safety = Query<IObjectSafety>(NewObject().Get(), IID_IObjectSafety);
    for (const IID* iid : kOfferedInterfaces) ExpectOptions(safety.Get(), *iid, 0);
}

// The new value is the old one outside the mask plus the enabled bits inside it. From 3 with mask
// 2 and enabled 0, bit 1 is kept and bit 2 cleared, giving 1. From 0 with mask 1 and enabled 2,
// the enabled bit lies outside the mask and the value stays 0. A mask with an unsupported bit,
// such as 4, fails and changes nothing, but extra bits in the enabled value are ignored.
TEST(ObjectSafety, OptionsAreOneValueChangedUnderTheMask)
{
    struct Case {
        DWORD from;
        DWORD mask;
        DWORD enabled;
        HRESULT result;
        DWORD after;
    };
    const Case cases[] = {
        {0, 3, 3, S_OK, 3},          {0, 1, 2, S_OK, 0},          {3, 2, 0, S_OK, 1},
        {1, 2, 3, S_OK, 3},          {0, 0, 3, S_OK, 0},          {0, 3, 0xFFFFFFFF, S_OK, 3},
        {1, 4, 4, E_FAIL, 1},        {2, 0x80000000, 0, E_FAIL, 2}, {3, 0xFFFFFFFF, 0, E_FAIL, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.from << " mask " << c.mask << " enabled " << c.enabled);
        ComPtr<IObjectSafety> safety = Query<IObjectSafety>(NewObject().Get(), IID_IObjectSafety);
        // The start value is set through IDispatch, changed through IBinaryFile and read back
        // through each offered interface, which shows that the object keeps one value and not one
        // per interface.
        ASSERT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 3, c.from), S_OK);
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IBinaryFile, c.mask, c.enabled), c.result);
        for (const IID* iid : kOfferedInterfaces) ExpectOptions(safety.Get(), *iid, c.after);
    }
}

TEST(ObjectSafety, InterfacesTheObjectDoesNotOffer)
{
    ComPtr<IObjectSafety> safety = Query<IObjectSafety>(NewObject().Get(), IID_IObjectSafety);
    // The value 2 differs both from a new object's 0 and from the 3 attempted below, so a refused
    // call that changed the options would be noticed.
    ASSERT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 3, 2), S_OK);
    // The interface is tested before the mask.
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IClassFactory, 4, 4), E_NOINTERFACE);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IClassFactory, 3, 3), E_NOINTERFACE);
    ExpectOptions(safety.Get(), IID_IUnknown, 2);

    DWORD supported = 99, enabled = 99;
    // A refused query still writes its outputs, replacing both 99s with zero.
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IClassFactory, &supported, &enabled), E_NOINTERFACE);
    EXPECT_EQ(supported, 0u);
    EXPECT_EQ(enabled, 0u);
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IUnknown, nullptr, &enabled), E_POINTER);
    // Null outputs are tested before the interface: this identifier alone would give
    // E_NOINTERFACE.
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IClassFactory, &supported, nullptr), E_POINTER);
}

TEST(Aggregation, TheInnerUnknownCountsItselfAndItsViewsCountOnTheController)
{
    ASSERT_EQ(ProcessServer().CanUnloadNow(), S_OK);
    {
        // The inner scope ends the controller's life before the last check, which needs the inner
        // object destroyed and its module lock returned.
        Controller controller;
        ASSERT_EQ(controller.MakeInner(), S_OK);
        EXPECT_EQ(ProcessServer().CanUnloadNow(), S_FALSE);
        EXPECT_EQ(controller.References(), 1u);

        // Asking the inner unknown for IUnknown returns that same unknown and counts on the inner
        // object, so the controller's count stays at 1.
        ComPtr<IUnknown> innerAgain = Query<IUnknown>(controller.Inner(), IID_IUnknown);
        ASSERT_TRUE(innerAgain);
        EXPECT_EQ(innerAgain.Get(), controller.Inner());
        EXPECT_EQ(innerAgain.Reset(), 1u);
        EXPECT_EQ(controller.References(), 1u);

        ComPtr<IDispatch> dispatch = Query<IDispatch>(controller.Inner(), IID_IDispatch);
        ASSERT_TRUE(dispatch);
        EXPECT_NE(static_cast<IUnknown*>(dispatch.Get()), controller.Inner());
        // The view's reference landed on the controller, raising it from 1 to 2. AddRef and
        // Release through the view therefore return the controller's numbers, 3 and 2.
        EXPECT_EQ(controller.References(), 2u);
        EXPECT_EQ(dispatch->AddRef(), 3u);
        EXPECT_EQ(dispatch->Release(), 2u);
        ComPtr<IUnknown> identity = Query<IUnknown>(dispatch.Get(), IID_IUnknown);
        ASSERT_TRUE(identity);
        // From a view, IUnknown leads to the controller and not to the inner unknown, so clients
        // see one identity for the whole aggregate.
        EXPECT_EQ(identity.Get(), controller.Identity());
        identity.Reset();
        ComPtr<IObjectSafety> safety = Query<IObjectSafety>(dispatch.Get(), IID_IObjectSafety);
        ASSERT_TRUE(safety);
        dispatch.Reset();

        // The controller's own interface is the object's too.
        DWORD supported = 0, enabled = 99;
        EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IPersist, &supported, &enabled), S_OK);
        EXPECT_EQ(supported, 3u);
        EXPECT_EQ(enabled, 0u);
        safety.Reset();
        EXPECT_EQ(controller.References(), 1u);
    }
    EXPECT_EQ(ProcessServer().CanUnloadNow(), S_OK);
}

// With the untrusted-caller option enabled, no method touches the disk.
class UntrustedCallers : public ::testing::TestWithParam<bool> {
protected:
    // The parameter chooses between an aggregated object, for true, and a standalone one. The
    // tests then use only the two views, so both kinds run through the same checks.
    void SetUp() override
    {
        if (GetParam()) {
            controller_ = std::make_unique<Controller>();
            ASSERT_EQ(controller_->MakeInner(), S_OK);
            file_ = Query<IBinaryFile>(controller_->Inner(), IID_IBinaryFile);
        } else {
            file_ = Query<IBinaryFile>(NewObject().Get(), IID_IBinaryFile);
        }
        safety_ = Query<IObjectSafety>(file_.Get(), IID_IObjectSafety);
        WriteFileBytes(folder_ / L"in.bin", {1, 2, 3});
    }
    // The views are released before the controller because, when aggregated, they count on it;
    // releasing them afterwards would call into a destroyed controller.
    void TearDown() override
    {
        safety_.Reset();
        file_.Reset();
        controller_.reset();
    }

    std::unique_ptr<Controller> controller_;
    ComPtr<IBinaryFile> file_;
    ComPtr<IObjectSafety> safety_;
    ScratchFolder folder_;
};

TEST_P(UntrustedCallers, AreRefusedEveryFileAccess)
{
    brindlemoss::UniqueBstr in = MakeBstr(folder_ / L"in.bin");
    brindlemoss::UniqueBstr out = MakeBstr(folder_ / L"new\\out.bin");
    brindlemoss::UniqueBstr text = MakeBstr(L"text");
    ByteArrayVariant data({9});
    ASSERT_EQ(safety_->SetInterfaceSafetyOptions(IID_IDispatch, 3, 3), S_OK);

    // The snapshot is taken after the input file exists and compared after the refused calls, so a
    // file or folder created by a refusal would show.
    const std::wstring before = folder_.Snapshot();
    PublishSentinel();
    UniqueVariant refused;
    // A type other than empty is set beforehand, so the check after the refused Read proves that
    // the method cleared its result.
    refused->vt = VT_I4;
    EXPECT_EQ(file_->Read(in.get(), refused.get()), E_ACCESSDENIED);
    EXPECT_EQ(refused->vt, VT_EMPTY);
    EXPECT_EQ(file_->Write(out.get(), data.value), E_ACCESSDENIED);
    EXPECT_EQ(file_->WriteString(out.get(), text.get(), UTIL_ENCODE_TYPE_UTF8), E_ACCESSDENIED);
    // Even arguments that would be refused anyway: the option is tested first.
    VARIANT empty;
    VariantInit(&empty);
    EXPECT_EQ(file_->Write(out.get(), empty), E_ACCESSDENIED);
    EXPECT_EQ(file_->WriteString(out.get(), text.get(), static_cast<UTIL_ENCODE_TYPE>(7)), E_ACCESSDENIED);
    // Null pointers still come first.
    EXPECT_EQ(file_->Read(in.get(), nullptr), E_POINTER);
    EXPECT_EQ(file_->Write(nullptr, data.value), E_POINTER);
    EXPECT_EQ(file_->WriteString(nullptr, text.get(), UTIL_ENCODE_TYPE_UTF8), E_POINTER);
    EXPECT_TRUE(NothingPublished());
    EXPECT_EQ(folder_.Snapshot(), before);

    // Untrusted data alone does not refuse; clearing the caller bit restores access.
    for (const DWORD options : {2u, 0u}) {
        SCOPED_TRACE(options);
        ASSERT_EQ(safety_->SetInterfaceSafetyOptions(IID_IUnknown, 3, options), S_OK);
        UniqueVariant result;
        ASSERT_EQ(file_->Read(in.get(), result.get()), S_OK);
        EXPECT_EQ(BytesOf(*result.get()), (Bytes{1, 2, 3}));
        EXPECT_EQ(file_->Write(out.get(), data.value), S_OK);
        EXPECT_EQ(file_->WriteString(out.get(), text.get(), UTIL_ENCODE_TYPE_UTF16LE), S_OK);
    }
}

// The generator's values become readable test names; without this function they would be numbered.
INSTANTIATE_TEST_SUITE_P(StandaloneAndAggregated, UntrustedCallers, ::testing::Values(false, true),
                         [](const auto& instance) { return instance.param ? "Aggregated" : "Standalone"; });

} // namespace
