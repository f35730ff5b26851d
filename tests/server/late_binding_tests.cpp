// Late-bound calls through IDispatch alone, as a script host makes them,
// with the type library registered from the built DLL.
#include "binary_file_instance.h"
#include "error_objects.h"
#include "expected_failures.h"
#include "registered_type_library.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>
#include <wrl/client.h>

#include <vector>

using brindlemoss::UniqueBstr;
using Microsoft::WRL::ComPtr;

namespace {

class LateBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(RegisterBuiltTypeLibrary(), S_OK);
        ASSERT_EQ(CreateBinaryFile(nullptr, IID_IDispatch, reinterpret_cast<void**>(dispatch_.GetAddressOf())),
                  S_OK);
    }

    DISPID IdOf(const wchar_t* name)
    {
        DISPID id = 0;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        return id;
    }

    // Calls the method with the arguments in their natural order.
    HRESULT Call(const wchar_t* method, std::vector<VARIANT> arguments, VARIANT* result, REFIID iid = IID_NULL)
    {
        std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
        DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        EXCEPINFO exception{};
        UINT argumentError = 0;
        const HRESULT hr = dispatch_->Invoke(IdOf(method), iid, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters,
                                             result, &exception, &argumentError);
        lastException_ = exception.scode ? exception.scode : exception.wCode;
        lastDescription_ = exception.bstrDescription ? exception.bstrDescription : L"";
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        return hr;
    }

    static VARIANT Text(BSTR value)
    {
        VARIANT v;
        v.vt = VT_BSTR;
        v.bstrVal = value;
        return v;
    }
    static VARIANT Integer(LONG value)
    {
        VARIANT v;
        v.vt = VT_I4;
        v.lVal = value;
        return v;
    }

    ComPtr<IDispatch> dispatch_;
    ScratchFolder folder_;
    HRESULT lastException_ = S_OK;
    std::wstring lastDescription_;
};

TEST_F(LateBinding, NamesMapToDispatchIdentifiers)
{
    struct Case {
        std::vector<const wchar_t*> names;
        HRESULT result;
        std::vector<DISPID> ids;
    };
    const Case cases[] = {
        {{L"Read"}, S_OK, {1}},
        {{L"Write"}, S_OK, {2}},
        {{L"WriteString"}, S_OK, {3}},
        // Not in the cache, whose names count their case: the type
        // information's own lookup ignores it.
        {{L"read"}, S_OK, {1}},
        {{L"WRITESTRING"}, S_OK, {3}},
        {{L"WriteString", L"filename", L"data", L"type"}, S_OK, {3, 0, 1, 2}},
        {{L"Read", L"pVal"}, S_OK, {1, 1}},
        {{L"Delete"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.names[0]).size());
        std::vector<LPOLESTR> names;
        for (const wchar_t* name : c.names) names.push_back(const_cast<LPOLESTR>(name));
        std::vector<DISPID> ids(names.size(), 12345);
        EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, names.data(), static_cast<UINT>(names.size()), 0, ids.data()),
                  c.result);
        if (SUCCEEDED(c.result)) {
            EXPECT_EQ(ids, c.ids);
        }
    }
}

TEST_F(LateBinding, ReadReturnsTheByteArrayAsTheCallsResult)
{
    WriteFileBytes(folder_ / L"in.bin", {5, 6, 7});
    UniqueBstr name = MakeBstr(folder_ / L"in.bin");
    for (const IID* iid : {&IID_NULL, &IID_IBinaryFile}) {
        VARIANT result;
        VariantInit(&result);
        ASSERT_EQ(Call(L"Read", {Text(name.get())}, &result, *iid), S_OK);
        EXPECT_EQ(result.vt, VT_ARRAY | VT_UI1);
        EXPECT_EQ(BytesOf(result), (Bytes{5, 6, 7}));
        VariantClear(&result);
    }
}

TEST_F(LateBinding, WriteTakesTheArrayAndAReferenceToIt)
{
    UniqueBstr name = MakeBstr(folder_ / L"sub\\out.bin");
    ByteArrayVariant data({1, 2, 3, 4});
    ASSERT_EQ(Call(L"Write", {Text(name.get()), data.value}, nullptr), S_OK);
    EXPECT_EQ(ReadFileBytes(folder_ / L"sub\\out.bin"), (Bytes{1, 2, 3, 4}));

    ByteArrayVariant other({9, 9});
    VARIANT reference;
    reference.vt = VT_BYREF | VT_VARIANT;
    reference.pvarVal = &other.value;
    ASSERT_EQ(Call(L"Write", {Text(name.get()), reference}, nullptr), S_OK);
    EXPECT_EQ(ReadFileBytes(folder_ / L"sub\\out.bin"), (Bytes{9, 9}));
}

TEST_F(LateBinding, WriteStringFillsTheDefaultEncodingFromTheTypeLibrary)
{
    UniqueBstr name = MakeBstr(folder_ / L"t.txt");
    UniqueBstr text = MakeBstr(L"A\u20AC");
    ASSERT_EQ(Call(L"WriteString", {Text(name.get()), Text(text.get())}, nullptr), S_OK);
    EXPECT_EQ(ReadFileBytes(folder_ / L"t.txt"), (Bytes{0xEF, 0xBB, 0xBF, 0x41, 0xE2, 0x82, 0xAC}));
    ASSERT_EQ(Call(L"WriteString", {Text(name.get()), Text(text.get()), Integer(UTIL_ENCODE_TYPE_UTF16BE)}, nullptr),
              S_OK);
    EXPECT_EQ(ReadFileBytes(folder_ / L"t.txt"), (Bytes{0xFE, 0xFF, 0x00, 0x41, 0x20, 0xAC}));
}

TEST_F(LateBinding, FailuresReachTheCallerWithTheirMessage)
{
    UniqueBstr missing = MakeBstr(folder_ / L"missing.bin");
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = Call(L"Read", {Text(missing.get())}, &result);
    // The platform's invocation turns a failing method into an exception
    // that carries the method's code and the published description.
    EXPECT_TRUE(hr == BF_E_OPENFILE || (hr == DISP_E_EXCEPTION && lastException_ == BF_E_OPENFILE))
        << std::hex << hr << " " << lastException_;
    if (hr == DISP_E_EXCEPTION) {
        EXPECT_EQ(lastDescription_, kExpectOpenFileFailed.message);
    }
    EXPECT_EQ(result.vt, VT_EMPTY);

    UniqueBstr name = MakeBstr(folder_ / L"t.txt");
    VARIANT text = Text(name.get());
    EXPECT_NE(Call(L"Write", {Text(name.get()), text}, nullptr), S_OK);
    EXPECT_FALSE(FileExists(folder_ / L"t.txt"));
}

TEST_F(LateBinding, TheTypeInformationIsLoadedOnceAndShared)
{
    ComPtr<ITypeInfo> first, second;
    ASSERT_EQ(dispatch_->GetTypeInfo(0, 0, &first), S_OK);
    ComPtr<IDispatch> another;
    ASSERT_EQ(CreateBinaryFile(nullptr, IID_IDispatch, reinterpret_cast<void**>(another.GetAddressOf())), S_OK);
    ASSERT_EQ(another->GetTypeInfo(0, 0x0409, &second), S_OK);
    EXPECT_EQ(first.Get(), second.Get());
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(first->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->guid, IID_IBinaryFile);
    first->ReleaseTypeAttr(attributes);
}

// A controlling object that passes everything on to the inner object.
class PassThroughController final : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** result) override
    {
        if (InlineIsEqualGUID(iid, IID_IUnknown)) {
            *result = this;
            AddRef();
            return S_OK;
        }
        return inner->QueryInterface(iid, result);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count; }
    ULONG STDMETHODCALLTYPE Release() override { return --count; }
    ULONG count = 1;
    IUnknown* inner = nullptr;
};

TEST_F(LateBinding, AnAggregatedObjectRunsTheCallOnItsInnerObject)
{
    PassThroughController controller;
    ASSERT_EQ(CreateBinaryFile(&controller, IID_IUnknown, reinterpret_cast<void**>(&controller.inner)), S_OK);
    ASSERT_EQ(controller.QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch_.ReleaseAndGetAddressOf())),
              S_OK);
    UniqueBstr name = MakeBstr(folder_ / L"agg.txt");
    UniqueBstr text = MakeBstr(L"x");
    ASSERT_EQ(Call(L"WriteString", {Text(name.get()), Text(text.get()), Integer(UTIL_ENCODE_TYPE_UTF16LE)}, nullptr),
              S_OK);
    EXPECT_EQ(ReadFileBytes(folder_ / L"agg.txt"), (Bytes{0xFF, 0xFE, 'x', 0}));
    dispatch_.Reset();
    EXPECT_EQ(controller.inner->Release(), 0u);
}

} // namespace
