// The four failure codes and the error object that goes with each.
#include "binary_file_instance.h"
#include "error_objects.h"
#include "failure_reporting.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>
#include <objsafe.h>

#include <functional>
#include <thread>

using brindlemoss::UniqueVariant;
using Microsoft::WRL::ComPtr;

namespace {

TEST(FailureReporting, CodesHaveTheirFixedValuesAndMessages)
{
    struct Case {
        const FileSystemFailure& failure;
        HRESULT value;
        const wchar_t* message;
    };
    const Case cases[] = {
        {kOpenFileFailed, static_cast<HRESULT>(0x800402BC), L"\u6253\u5F00\u6587\u4EF6\u5931\u8D25"},
        {kReadFileFailed, static_cast<HRESULT>(0x800402BD), L"\u8BFB\u6587\u4EF6\u5931\u8D25"},
        {kWriteFileFailed, static_cast<HRESULT>(0x800402BE), L"\u5199\u6587\u4EF6\u5931\u8D25"},
        {kCreateFailed, static_cast<HRESULT>(0x800402BF), L"\u521B\u5EFA\u5931\u8D25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.failure.code, c.value);
        // The facility is the low 13 bits of the upper word: for 0x800402BC, 0x8004 & 0x1FFF = 4,
        // which is FACILITY_ITF.
        EXPECT_EQ(HRESULT_FACILITY(c.value), FACILITY_ITF);
        EXPECT_STREQ(c.failure.message, c.message);
    }
}

TEST(FailureReporting, PublishesTheMessageAsTheThreadsErrorObject)
{
    for (const auto* failure : {&kOpenFileFailed, &kReadFileFailed,
                                &kWriteFileFailed, &kCreateFailed}) {
        SCOPED_TRACE(failure->code);
        // The code comes back unchanged, so a method can publish the error object and return its
        // result in one statement.
        EXPECT_EQ(ReportFailure(failure->code, failure->message), failure->code);
        // Taking the object also removes it from the thread, so it is kept in a local and the
        // checks below read that copy.
        const ErrorObject error = TakeErrorObject();
        ASSERT_TRUE(error.present);
        EXPECT_EQ(error.guid, CLSID_BinaryFile);
        EXPECT_EQ(error.source, L"IBinaryFile");
        EXPECT_EQ(error.description, failure->message);
        EXPECT_EQ(error.helpFile, L"");
        EXPECT_EQ(error.helpContext, 0u);
        // GetErrorInfo took it: the thread holds none now.
        EXPECT_FALSE(TakeErrorObject().present);
    }
}

TEST(FailureReporting, ErrorObjectsBelongToTheirThread)
{
    ReportFailure(kCreateFailed);
    ErrorObject other;
    // The join comes before `other` is read, so the lambda's write through the reference is
    // finished by then. The new thread must find nothing while this thread's object is still
    // pending.
    std::thread([&] { other = TakeErrorObject(); }).join();
    EXPECT_FALSE(other.present);
    // The attempt on the other thread must not have used up the object published here.
    EXPECT_EQ(TakeErrorObject().description, kCreateFailed.message);
}

TEST(FailureReporting, ACallRefusedWithAStandardCodeLeavesNoErrorObjectBehind)
{
    // The object vouches for the thread's error object after a failure
    // (ISupportErrorInfo), so one left by an earlier call or by another
    // component would be shown as this call's message.
    ScratchFolder folder;
    ComPtr<IBinaryFile> file = MakeBinaryFile();
    ComPtr<IBinaryFile> untrusting = MakeBinaryFile();
    ComPtr<IObjectSafety> safety;
    ASSERT_EQ(untrusting->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(safety.GetAddressOf())), S_OK);
    ASSERT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                                INTERFACESAFE_FOR_UNTRUSTED_CALLER),
              S_OK);
    const auto name = MakeBstr(folder / L"x.bin");
    const auto text = MakeBstr(L"text");
    ByteArrayVariant bytes({1});
    VARIANT notAnArray{};
    notAnArray.vt = VT_I4;
    VARIANT noArray{};
    noArray.vt = VT_ARRAY | VT_UI1;
    UniqueVariant result;
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
        HRESULT code;
    };
    const Case cases[] = {
        {"Read of no name", [&] { return file->Read(nullptr, result.get()); }, E_POINTER},
        {"Read into nothing", [&] { return file->Read(name.get(), nullptr); }, E_POINTER},
        {"Write of no name", [&] { return file->Write(nullptr, bytes.value); }, E_POINTER},
        {"Write of a number", [&] { return file->Write(name.get(), notAnArray); }, E_INVALIDARG},
        {"Write of an array type with no array", [&] { return file->Write(name.get(), noArray); }, E_OUTOFMEMORY},
        {"WriteString in encoding 9",
         [&] { return file->WriteString(name.get(), text.get(), static_cast<UTIL_ENCODE_TYPE>(9)); }, E_INVALIDARG},
        {"Read for untrusted callers", [&] { return untrusting->Read(name.get(), result.get()); }, E_ACCESSDENIED},
        {"Write for untrusted callers", [&] { return untrusting->Write(name.get(), bytes.value); }, E_ACCESSDENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PublishSentinel();
        EXPECT_EQ(c.call(), c.code);
        EXPECT_TRUE(NoErrorObjectLeft());
    }
    // A success leaves the thread's error object alone; a failure of the
    // file system publishes its own.
    WriteFileBytes(folder / L"x.bin", {1});
    PublishSentinel();
    ASSERT_EQ(file->Read(name.get(), result.get()), S_OK);
    EXPECT_TRUE(IsSentinel(TakeErrorObject()));
    EXPECT_EQ(file->Read(MakeBstr(folder / L"missing.bin").get(), result.get()), kExpectOpenFileFailed.code);
    EXPECT_TRUE(Published(kExpectOpenFileFailed));
}

} // namespace
