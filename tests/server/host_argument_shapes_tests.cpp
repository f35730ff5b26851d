// The arguments of each kind of host, built as that host builds them for
// IDispatch::Invoke, and what the server does with each today.
#include "binary_file_instance.h"
#include "expected_failures.h"
#include "late_bound_test.h"
#include "registered_type_library.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>
#include <wrl/client.h>

#include <optional>
#include <string>
#include <vector>

using brindlemoss::UniqueBstr;
using brindlemoss::UniqueVariant;
using Microsoft::WRL::ComPtr;

namespace {

VARIANT Of(VARTYPE type)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    return v;
}
VARIANT Short(SHORT value)
{
    VARIANT v = Of(VT_I2);
    v.iVal = value;
    return v;
}
VARIANT Double(double value)
{
    VARIANT v = Of(VT_R8);
    v.dblVal = value;
    return v;
}
VARIANT Boolean(bool value)
{
    VARIANT v = Of(VT_BOOL);
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}
// The placeholder of an argument left out.
VARIANT Missing()
{
    VARIANT v = Of(VT_ERROR);
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}
VARIANT ByteArray(SAFEARRAY* array)
{
    VARIANT v = Of(VT_ARRAY | VT_UI1);
    v.parray = array;
    return v;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// What the target holds before each call, and after a call that touched nothing.
const Bytes kOld = {'o', 'l', 'd'};
const Bytes kData = {0x00, 0x80, 0xFF};
// "A€" in each encoding, behind its mark; the ANSI code page is 1252.
const Bytes kAnsi = {0x41, 0x80};
const Bytes kUtf8 = {0xEF, 0xBB, 0xBF, 0x41, 0xE2, 0x82, 0xAC};
const Bytes kUtf16LE = {0xFF, 0xFE, 0x41, 0x00, 0xAC, 0x20};
const Bytes kUtf16BE = {0xFE, 0xFF, 0x00, 0x41, 0x20, 0xAC};
const Bytes kUtf32LE = {0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0xAC, 0x20, 0x00, 0x00};
const Bytes kUtf32BE = {0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x20, 0xAC};

class HostArgumentShapes : public LateBoundTest {
protected:
    void SetUp() override
    {
        // The ANSI rows' bytes are those of code page 1252.
        ASSERT_EQ(GetACP(), 1252u);
        LateBoundTest::SetUp();
    }
};

TEST_F(HostArgumentShapes, EachHostsCallReachesTheMethodAsToday)
{
    const std::wstring target = folder_ / L"out.bin";
    const UniqueBstr name = MakeBstr(target);
    const UniqueBstr text = MakeBstr(L"A\u20AC");
    ByteArrayVariant bytes(kData);
    const UniqueBstr two = MakeBstr(L"2"), threeAndAHalf = MakeBstr(L"3.5"), word = MakeBstr(L"two");

    // The hosts' own variables, which by-reference arguments point at.
    VARIANT nameVariable = BstrArgument(name.get()), textVariable = BstrArgument(text.get()),
            typeVariable = Short(2), unassigned = Of(VT_EMPTY);
    BSTR nameString = name.get(), textString = text.get();
    SHORT integer = 2;
    LONG longInteger = 5;
    SAFEARRAY* byteArray = bytes.value.parray;

    const VARIANT nameValue = BstrArgument(name.get()), textValue = BstrArgument(text.get());
    const WORD methodOrGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

    struct Row {
        const char* call;  // as the host's source writes it
        const wchar_t* method;
        std::vector<VARIANT> positional;
        std::vector<LateBoundCaller::Named> named;
        HRESULT result;     // the call's
        HRESULT exception;  // the EXCEPINFO's scode; S_OK for none
        Bytes file;         // the target afterwards; kOld when untouched
        std::optional<Bytes> returned = std::nullopt;  // the array in pVarResult
        WORD flags = DISPATCH_METHOD;
    };
    const Row rows[] = {
        // VBScript: every variable is a VARIANT and goes as VT_BYREF |
        // VT_VARIANT pointing at it; literals go by value (a small number as
        // VT_I2). A call whose value is used asks for a method or a property.
        {"VBScript: f.WriteString n, t, e", L"WriteString",
         {ReferenceTo(&nameVariable), ReferenceTo(&textVariable), ReferenceTo(&typeVariable)}, {}, S_OK, S_OK,
         kUtf16LE},
        {"VBScript: f.WriteString n, t, 3", L"WriteString",
         {ReferenceTo(&nameVariable), ReferenceTo(&textVariable), Short(3)}, {}, S_OK, S_OK, kUtf16BE},
        {"VBScript: f.WriteString n, t, e (e unassigned)", L"WriteString",
         {ReferenceTo(&nameVariable), ReferenceTo(&textVariable), ReferenceTo(&unassigned)}, {}, S_OK, S_OK, kAnsi},
        {"VBScript: f.Write n, b", L"Write", {ReferenceTo(&nameVariable), ReferenceTo(&bytes.value)}, {}, S_OK, S_OK,
         kData},
        {"VBScript: f.Write n, t", L"Write", {ReferenceTo(&nameVariable), ReferenceTo(&textVariable)}, {},
         DISP_E_EXCEPTION, E_INVALIDARG, kOld},
        {"VBScript: b = f.Read(n)", L"Read", {ReferenceTo(&nameVariable)}, {}, S_OK, S_OK, kOld, kOld, methodOrGet},

        // VBA and VB6 through an Object variable: a typed variable goes by
        // reference as its own type, a Variant one as VT_BYREF | VT_VARIANT;
        // an argument in parentheses goes by value.
        {"VB: f.WriteString s, t, i (String, String, Integer)", L"WriteString",
         {TypedReferenceTo(VT_BSTR, &nameString), TypedReferenceTo(VT_BSTR, &textString),
          TypedReferenceTo(VT_I2, &integer)},
         {}, S_OK, S_OK, kUtf16LE},
        {"VB: f.WriteString s, t, l (Long)", L"WriteString",
         {TypedReferenceTo(VT_BSTR, &nameString), TypedReferenceTo(VT_BSTR, &textString),
          TypedReferenceTo(VT_I4, &longInteger)},
         {}, S_OK, S_OK, kUtf32BE},
        {"VB: f.Write s, b (Dim b() As Byte)", L"Write",
         {TypedReferenceTo(VT_BSTR, &nameString), TypedReferenceTo(VT_ARRAY | VT_UI1, &byteArray)}, {},
         DISP_E_EXCEPTION, E_INVALIDARG, kOld},
        {"VB: f.Write s, (b)", L"Write", {TypedReferenceTo(VT_BSTR, &nameString), ByteArray(byteArray)}, {}, S_OK,
         S_OK, kData},

        // PowerShell and .NET: everything by value in its COM type: string
        // VT_BSTR, byte[] VT_ARRAY | VT_UI1, int VT_I4, $null / null VT_EMPTY.
        {"PowerShell: $f.Write($n, $b)", L"Write", {nameValue, ByteArray(byteArray)}, {}, S_OK, S_OK, kData},
        {"PowerShell: $f.WriteString($n, $t, 4)", L"WriteString", {nameValue, textValue, IntegerArgument(4)}, {},
         S_OK, S_OK, kUtf32LE},
        {"PowerShell: $f.Write($n, $null)", L"Write", {nameValue, Of(VT_EMPTY)}, {}, DISP_E_EXCEPTION, E_INVALIDARG,
         kOld},
        // A null name becomes an empty text, not a null one.
        {"PowerShell: $f.WriteString($null, $t, 1)", L"WriteString", {Of(VT_EMPTY), textValue, IntegerArgument(1)},
         {}, DISP_E_EXCEPTION, kExpectCreateFailed.code, kOld},
        {"PowerShell: $b = $f.Read($n)", L"Read", {nameValue}, {}, S_OK, S_OK, kOld, kOld},

        // JScript: values only: text VT_BSTR, whole numbers VT_I4, others
        // VT_R8, true VT_BOOL, undefined VT_EMPTY. An argument left out is
        // either not sent or sent as VT_ERROR with DISP_E_PARAMNOTFOUND.
        {"JScript: f.WriteString(n, t, undefined)", L"WriteString", {nameValue, textValue, Of(VT_EMPTY)}, {}, S_OK,
         S_OK, kAnsi},
        {"JScript: f.WriteString(n, t) (placeholder)", L"WriteString", {nameValue, textValue, Missing()}, {}, S_OK,
         S_OK, kUtf8},
        {"JScript: f.WriteString(n, t) (not sent)", L"WriteString", {nameValue, textValue}, {}, S_OK, S_OK, kUtf8},

        // The type argument converted to the enumeration's integer by the
        // type information: fractions round half to even, text is parsed.
        {"any: type 2.5", L"WriteString", {nameValue, textValue, Double(2.5)}, {}, S_OK, S_OK, kUtf16LE},
        {"any: type 3.5", L"WriteString", {nameValue, textValue, Double(3.5)}, {}, S_OK, S_OK, kUtf32LE},
        {"any: type \"2\"", L"WriteString", {nameValue, textValue, BstrArgument(two.get())}, {}, S_OK, S_OK, kUtf16LE},
        {"any: type \"3.5\"", L"WriteString", {nameValue, textValue, BstrArgument(threeAndAHalf.get())}, {}, S_OK,
         S_OK, kUtf32LE},
        {"any: type \"two\"", L"WriteString", {nameValue, textValue, BstrArgument(word.get())}, {},
         DISP_E_TYPEMISMATCH, S_OK, kOld},
        {"any: type true", L"WriteString", {nameValue, textValue, Boolean(true)}, {}, DISP_E_EXCEPTION, E_INVALIDARG,
         kOld},
        {"any: type false", L"WriteString", {nameValue, textValue, Boolean(false)}, {}, S_OK, S_OK, kAnsi},
        {"any: text 42", L"WriteString", {nameValue, IntegerArgument(42), IntegerArgument(1)}, {}, S_OK, S_OK,
         {0xEF, 0xBB, 0xBF, '4', '2'}},

        // Named arguments (VB's name:=value, .NET's InvokeMember with
        // parameter names): the ids come from GetIDsOfNames of the method
        // and the type library's parameter names.
        {"VB: f.WriteString n, t, type:=3", L"WriteString", {nameValue, textValue}, {{L"type", Short(3)}}, S_OK, S_OK,
         kUtf16BE},
        {"VB: f.WriteString type:=2, data:=t, filename:=n", L"WriteString", {},
         {{L"type", Short(2)}, {L"data", textValue}, {L"filename", nameValue}}, S_OK, S_OK, kUtf16LE},
        {"VB: f.WriteString data:=t, filename:=n", L"WriteString", {}, {{L"data", textValue}, {L"filename", nameValue}},
         S_OK, S_OK, kUtf8},
        {"VB: f.Write data:=b, filename:=n", L"Write", {},
         {{L"data", ByteArray(byteArray)}, {L"filename", nameValue}}, S_OK, S_OK, kData},
        {"VB: b = f.Read(filename:=n)", L"Read", {}, {{L"filename", nameValue}}, S_OK, S_OK, kOld, kOld,
         methodOrGet},
        {"VB: f.WriteString n, t, encoding:=2", L"WriteString", {nameValue, textValue}, {{L"encoding", Short(2)}},
         DISP_E_UNKNOWNNAME, S_OK, kOld},
        // The positional arguments fill the parameters not named, in order:
        // here t lands on type.
        {"VB: f.WriteString n, t, filename:=n", L"WriteString", {nameValue, textValue}, {{L"filename", nameValue}},
         DISP_E_TYPEMISMATCH, S_OK, kOld},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        WriteFileBytes(target, kOld);
        UniqueVariant result;
        EXPECT_EQ(caller_->CallNamed(row.method, row.positional, row.named, result.get(), row.flags), row.result);
        EXPECT_EQ(caller_->LastExceptionCode(), row.exception);
        EXPECT_EQ(folder_.Snapshot(), L"\\out.bin = " + Wide(Hex(row.file)) + L"\n");
        if (row.returned) {
            EXPECT_EQ(result->vt, VT_ARRAY | VT_UI1);
            EXPECT_EQ(Hex(BytesOf(*result.get())), Hex(*row.returned));
        } else {
            EXPECT_EQ(result->vt, VT_EMPTY);
        }
    }

    // A reference lets the callee change the host's variable; none may.
    EXPECT_EQ(nameVariable.vt, VT_BSTR);
    EXPECT_EQ(nameVariable.bstrVal, name.get());
    EXPECT_EQ(typeVariable.vt, VT_I2);
    EXPECT_EQ(typeVariable.iVal, 2);
    EXPECT_EQ(unassigned.vt, VT_EMPTY);
    EXPECT_EQ(nameString, name.get());
    EXPECT_EQ(textString, text.get());
    EXPECT_EQ(integer, 2);
    EXPECT_EQ(longInteger, 5);
    EXPECT_EQ(byteArray, bytes.value.parray);
    EXPECT_EQ(bytes.value.vt, VT_ARRAY | VT_UI1);
    EXPECT_EQ(BytesOf(bytes.value), kData);
}

} // namespace
