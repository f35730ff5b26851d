// Late-bound calls through IDispatch alone, as a script host makes them,
// with the type library registered from the built DLL.
#include "aggregate_controller.h"
#include "binary_file_instance.h"
#include "expected_failures.h"
#include "late_bound_test.h"
#include "registered_type_library.h"
#include "scratch_folder.h"
#include "type_information.h"

#include <gtest/gtest.h>
#include <wrl/client.h>

#include <cstdint>
#include <optional>
#include <vector>

using brindlemoss::UniqueBstr;
using brindlemoss::UniqueVariant;
using Microsoft::WRL::ComPtr;

namespace {

using LateBinding = LateBoundTest;

// The first name of a row is a member and the rest are its parameters, whose identifiers are their
// positions from 0: pVal follows filename in Read, so that row expects 1 for the method and 1 for
// the parameter.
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
        // GetIDsOfNames takes pointers to non-const text, hence the cast of the literals.
        for (const wchar_t* name : c.names) names.push_back(const_cast<LPOLESTR>(name));
        // No row expects 12345, so a slot that the lookup left unwritten shows up in the
        // comparison.
        std::vector<DISPID> ids(names.size(), 12345);
        EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, names.data(), static_cast<UINT>(names.size()), 0, ids.data()),
                  c.result);
        if (SUCCEEDED(c.result)) {
            EXPECT_EQ(ids, c.ids);
        }
    }
}

TEST_F(LateBinding, NullOrEmptyNameArraysAreRefusedBeforeTheTypeInformationSeesThem)
{
    // The type information's own lookup writes through both arrays unchecked.
    LPOLESTR read = const_cast<LPOLESTR>(L"Read");
    // With two names the output needs two slots, so a null output array is tried with one name and
    // with several.
    LPOLESTR several[] = {const_cast<LPOLESTR>(L"WriteString"), const_cast<LPOLESTR>(L"data")};
    DISPID id = 12345;
    EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, &read, 1, 0, nullptr), E_POINTER);
    EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, several, 2, 0, nullptr), E_POINTER);
    // Here the names, the count and the output are all bad; E_POINTER shows that the output array
    // is checked first.
    EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, nullptr, 0, 0, nullptr), E_POINTER);
    EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, nullptr, 1, 0, &id), E_INVALIDARG);
    EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, nullptr, 0, 0, &id), E_INVALIDARG);
    // A valid array with a count of 0 is refused like a null one, since there is no member name to
    // look up.
    EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, &read, 0, 0, &id), E_INVALIDARG);
    // The refusals leave the caller's identifier as it was, without even writing DISPID_UNKNOWN.
    EXPECT_EQ(id, 12345);
}

TEST_F(LateBinding, MalformedArgumentListsAreRefusedBeforeTheTypeInformationSeesThem)
{
    // The type information reads both arrays as far as their counts say,
    // unchecked: each of these crashed the host.
    UniqueBstr name = MakeBstr(folder_ / L"x.bin");
    // Zeroed elements are VT_EMPTY. The first one borrows the string from name, which keeps
    // ownership and must outlive the calls; the array is therefore not cleared.
    VARIANT arguments[2] = {};
    arguments[0].vt = VT_BSTR;
    arguments[0].bstrVal = name.get();
    DISPID named[1] = {0};
    struct Case {
        const char* what;
        DISPPARAMS parameters;
        HRESULT result;
    };
    // The last row claims 0x40000000 arguments over an array of two, so it must be refused on the
    // count alone, before an element past the end is read. With the 16-byte VARIANT of a 32-bit
    // build, that many would take 2^34 bytes, which wraps to 0 in 32 bits.
    const Case cases[] = {
        {"arguments counted, none given", {nullptr, nullptr, 1, 0}, E_INVALIDARG},
        {"named arguments counted, none given", {arguments, nullptr, 1, 1}, E_INVALIDARG},
        {"more named arguments than arguments", {arguments, named, 1, 2}, E_INVALIDARG},
        {"more arguments than any method takes", {arguments, nullptr, 0x40000000, 0}, DISP_E_BADPARAMCOUNT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Invoke takes a pointer to non-const parameters, and the cases are const.
        DISPPARAMS parameters = c.parameters;
        UniqueVariant result;
        EXCEPINFO exception{};
        UINT argumentError = 77;
        EXPECT_EQ(dispatch_->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &parameters, result.get(), &exception,
                                    &argumentError),
                  c.result);
        EXPECT_EQ(result->vt, VT_EMPTY);
    }
    // The parameter block itself may be null too, here together with all the optional outputs.
    EXPECT_EQ(dispatch_->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
    // A well-formed call still goes through.
    WriteFileBytes(folder_ / L"x.bin", {4});
    // The same array with a true count of 1 passes just the file name. Success shows that the
    // refusals above came from the lists and not from the object or the method.
    DISPPARAMS one{arguments, nullptr, 1, 0};
    UniqueVariant result;
    ASSERT_EQ(dispatch_->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &one, result.get(), nullptr, nullptr), S_OK);
    EXPECT_EQ(BytesOf(*result.get()), Bytes{4});
}

TEST_F(LateBinding, ABadTypeInformationIndexClearsTheOutPointer)
{
    // The object has one type information, at index 0. The largest UINT would be -1 in a signed
    // comparison and could slip under an upper bound.
    for (const UINT index : {1u, 2u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(index);
        // A non-null start value makes the clearing visible; the pointer is compared but not
        // dereferenced.
        auto* garbage = reinterpret_cast<ITypeInfo*>(static_cast<std::uintptr_t>(0xBAADF00D));
        ITypeInfo* info = garbage;
        EXPECT_EQ(dispatch_->GetTypeInfo(index, 0, &info), DISP_E_BADINDEX);
        EXPECT_EQ(info, nullptr);
        // The index is checked before the pointer: a bad index with a null pointer gives
        // DISP_E_BADINDEX, and a null pointer gives E_POINTER once the index is good.
        EXPECT_EQ(dispatch_->GetTypeInfo(index, 0, nullptr), DISP_E_BADINDEX);
    }
    EXPECT_EQ(dispatch_->GetTypeInfo(0, 0, nullptr), E_POINTER);
}

TEST_F(LateBinding, ARefusedCallCarriesNoMessageLeftByAnEarlierFailure)
{
    // An earlier failure's error object, never taken by its caller, must not
    // be copied into the exception of a later call that published none.
    UniqueBstr missing = MakeBstr(folder_ / L"missing.bin");
    UniqueBstr name = MakeBstr(folder_ / L"t.txt");
    UniqueBstr text = MakeBstr(L"text");
    ComPtr<IBinaryFile> file;
    ASSERT_EQ(dispatch_.As(&file), S_OK);
    UniqueVariant ignored;
    // This call goes straight to the interface, not through Invoke, so nothing collects the error
    // object it publishes and it stays on the thread for the next call to find.
    ASSERT_EQ(file->Read(missing.get(), ignored.get()), kExpectOpenFileFailed.code);
    // 9 is not an encoding type, so the method refuses it with E_INVALIDARG and publishes no error
    // of its own. A description here could come just from the failed Read.
    EXPECT_EQ(caller_->Call(L"WriteString", {BstrArgument(name.get()), BstrArgument(text.get()), IntegerArgument(9)}),
              DISP_E_EXCEPTION);
    EXPECT_EQ(caller_->LastExceptionCode(), E_INVALIDARG);
    EXPECT_EQ(caller_->LastDescription(), L"");
}

TEST_F(LateBinding, ReadReturnsTheByteArrayAsTheCallsResult)
{
    WriteFileBytes(folder_ / L"in.bin", {5, 6, 7});
    UniqueBstr name = MakeBstr(folder_ / L"in.bin");
    // IDispatch documents IID_NULL for this argument; the server accepts its own interface's
    // identifier as well.
    for (const IID* iid : {&IID_NULL, &IID_IBinaryFile}) {
        UniqueVariant result;
        ASSERT_EQ(caller_->Call(L"Read", {BstrArgument(name.get())}, result.get(), *iid), S_OK);
        EXPECT_EQ(result->vt, VT_ARRAY | VT_UI1);
        EXPECT_EQ(BytesOf(*result.get()), (Bytes{5, 6, 7}));
    }
}

TEST_F(LateBinding, WriteTakesTheArrayAndAReferenceToIt)
{
    UniqueBstr name = MakeBstr(folder_ / L"sub\\out.bin");
    ByteArrayVariant data({1, 2, 3, 4});
    ASSERT_EQ(caller_->Call(L"Write", {BstrArgument(name.get()), data.value}), S_OK);
    EXPECT_EQ(ReadFileBytes(folder_ / L"sub\\out.bin"), (Bytes{1, 2, 3, 4}));

    // The second array is shorter than the first, so the exact comparison also proves that the
    // file is replaced: bytes written over the old ones would leave 9, 9, 3, 4.
    ByteArrayVariant other({9, 9});
    ASSERT_EQ(caller_->Call(L"Write", {BstrArgument(name.get()), ReferenceTo(&other.value)}), S_OK);
    EXPECT_EQ(ReadFileBytes(folder_ / L"sub\\out.bin"), (Bytes{9, 9}));
}

TEST_F(LateBinding, WriteStringFillsTheDefaultEncodingFromTheTypeLibrary)
{
    UniqueBstr name = MakeBstr(folder_ / L"t.txt");
    UniqueBstr text = MakeBstr(L"A\u20AC");
    // The type argument is not sent at all, and the result is UTF-8 behind its mark, where the
    // euro sign takes three bytes, E2 82 AC.
    ASSERT_EQ(caller_->Call(L"WriteString", {BstrArgument(name.get()), BstrArgument(text.get())}), S_OK);
    EXPECT_EQ(ReadFileBytes(folder_ / L"t.txt"), (Bytes{0xEF, 0xBB, 0xBF, 0x41, 0xE2, 0x82, 0xAC}));
    ASSERT_EQ(caller_->Call(L"WriteString", {BstrArgument(name.get()), BstrArgument(text.get()),
                                             IntegerArgument(UTIL_ENCODE_TYPE_UTF16BE)}),
              S_OK);
    // The second call replaces the UTF-8 file: the mark FE FF, then each character with its high
    // byte first, 00 41 and 20 AC.
    EXPECT_EQ(ReadFileBytes(folder_ / L"t.txt"), (Bytes{0xFE, 0xFF, 0x00, 0x41, 0x20, 0xAC}));
}

TEST_F(LateBinding, FailuresReachTheCallerWithTheirMessage)
{
    // The platform's invocation turns a failing method into an exception
    // that carries the method's code and the description it published.
    UniqueBstr missing = MakeBstr(folder_ / L"missing.bin");
    UniqueVariant result;
    EXPECT_EQ(caller_->Call(L"Read", {BstrArgument(missing.get())}, result.get()), DISP_E_EXCEPTION);
    EXPECT_EQ(caller_->LastExceptionCode(), kExpectOpenFileFailed.code);
    EXPECT_EQ(caller_->LastDescription(), kExpectOpenFileFailed.message);
    EXPECT_EQ(result->vt, VT_EMPTY);

    // A refused argument publishes nothing: the exception has no description.
    UniqueBstr name = MakeBstr(folder_ / L"t.txt");
    // A string stands where the byte array belongs. The method itself refuses it, so the caller
    // sees DISP_E_EXCEPTION with E_INVALIDARG inside, not the DISP_E_TYPEMISMATCH of a failed
    // conversion.
    EXPECT_EQ(caller_->Call(L"Write", {BstrArgument(name.get()), BstrArgument(name.get())}), DISP_E_EXCEPTION);
    EXPECT_EQ(caller_->LastExceptionCode(), E_INVALIDARG);
    EXPECT_EQ(caller_->LastDescription(), L"");
    // The refusal comes before the target is created.
    EXPECT_FALSE(FileExists(folder_ / L"t.txt"));
}

TEST_F(LateBinding, TheTypeInformationIsLoadedOnceAndShared)
{
    ComPtr<ITypeInfo> first, second;
    ASSERT_EQ(dispatch_->GetTypeInfo(0, 0, &first), S_OK);
    ComPtr<IDispatch> another;
    ASSERT_EQ(CreateBinaryFile(nullptr, IID_IDispatch, reinterpret_cast<void**>(another.GetAddressOf())), S_OK);
    // Another object and another locale, 0x0409 instead of 0, must still give the same type
    // information.
    ASSERT_EQ(another->GetTypeInfo(0, 0x0409, &second), S_OK);
    // Both references are held here, so equal addresses mean one shared object and not a freed
    // address used again.
    EXPECT_EQ(first.Get(), second.Get());
    const TypeAttributes attributes(first.Get());
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->guid, IID_IBinaryFile);
}

TEST_F(LateBinding, AnAggregatedObjectRunsTheCallOnItsInnerObject)
{
    Controller controller;
    ASSERT_EQ(controller.MakeInner(), S_OK);
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(controller.QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch.GetAddressOf())), S_OK);
    // The fixture's caller is replaced, so the call below goes through the interface obtained from
    // the controller.
    caller_.emplace(dispatch);
    UniqueBstr name = MakeBstr(folder_ / L"agg.txt");
    UniqueBstr text = MakeBstr(L"x");
    ASSERT_EQ(caller_->Call(L"WriteString", {BstrArgument(name.get()), BstrArgument(text.get()),
                                             IntegerArgument(UTIL_ENCODE_TYPE_UTF16LE)}),
              S_OK);
    EXPECT_EQ(ReadFileBytes(folder_ / L"agg.txt"), (Bytes{0xFF, 0xFE, 'x', 0}));
    // Both references to the dispatch interface must go before the inner object does, as that
    // interface belongs to it. The caller is a member of the fixture and would otherwise outlive
    // the local controller.
    caller_.reset();
    dispatch.Reset();
    // A count of 0 shows that the late-bound call left no reference on the inner object.
    EXPECT_EQ(controller.ReleaseInner(), 0u);
}

} // namespace
