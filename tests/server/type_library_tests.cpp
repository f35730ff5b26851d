// The type library as a client finds it: loaded from the built Brindlemoss.dll
// by the platform's loader, without registration, and read back attribute by
// attribute. The expected values are written out here on purpose, apart from
// the description the build writes the library from.
#include "Brindlemoss.h"
#include "architecture.h"
#include "built_dll_resources.h"
#include "platform_difference.h"
#include "scratch_folder.h"
#include "test_environment.h"
#include "type_information.h"
#include "unique_resource.h"

#include "resource_ids.h"

#include <gtest/gtest.h>

#include <objsafe.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <string>
#include <vector>

using brindlemoss::UniqueBstr;
using Microsoft::WRL::ComPtr;

namespace {

// The library of stdole2.tlb, where IDispatch comes from.
constexpr GUID kStdOleLibrary = {0x00020430, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

std::wstring DllPath() { return BuiltDllPath(); }

// Each field starts at a value the tests don't expect: helpContext is compared with 0 and
// hasHelpFile with false. A GetDocumentation call that succeeds without writing its outputs
// therefore shows up as a mismatch.
struct Documentation {
    std::wstring name;
    std::wstring helpString;
    DWORD helpContext = 0xFFFFFFFF;
    bool hasHelpFile = true;
};

// ITypeLib and ITypeInfo both have a GetDocumentation with the same four outputs, but the first
// takes a type's index and the second a member id, so one template serves both. The result is
// checked with EXPECT, because gtest's ASSERT macros can't be used in a function that returns a
// value. After a failure the caller still gets a Documentation to compare.
template <class Source, class Key>
Documentation DocumentationOf(Source* source, Key key)
{
    // GetDocumentation allocates these strings for the caller, and the wrappers free them on
    // return. What outlives the call is the std::wstring text in the result.
    UniqueBstr name, helpString, helpFile;
    Documentation documentation;
    EXPECT_EQ(S_OK, source->GetDocumentation(key, name.put(), helpString.put(), &documentation.helpContext,
                                             helpFile.put()));
    documentation.name = TextOf(name.get());
    documentation.helpString = TextOf(helpString.get());
    documentation.hasHelpFile = static_cast<bool>(helpFile);
    return documentation;
}

// Goes from the index to a reference handle and from there to the type. A handle means something
// only to the ITypeInfo that gave it, so both calls go to `info`. A failure is recorded here and
// can leave the result null, so the callers assert the result before they use it.
ComPtr<ITypeInfo> ImplementedType(ITypeInfo* info, UINT index)
{
    HREFTYPE reference = 0;
    ComPtr<ITypeInfo> implemented;
    EXPECT_EQ(S_OK, info->GetRefTypeOfImplType(index, &reference));
    EXPECT_EQ(S_OK, info->GetRefTypeInfo(reference, &implemented));
    return implemented;
}

class TypeLibraryTest : public ::testing::Test {
protected:
    // The library's types and the table half of the dual interface.
    enum Which { kClass, kDispatchHalf, kEnumeration, kInterfaceHalf };

    // REGKIND_NONE loads the library without writing to the registry. A fatal failure in SetUp
    // keeps gtest from running the test body, which is why the tests use library_ without checking
    // it for null.
    void SetUp() override { ASSERT_EQ(S_OK, LoadTypeLibEx(DllPath().c_str(), REGKIND_NONE, &library_)); }

    // Returns null after a recorded failure, so callers assert the result.
    ComPtr<ITypeInfo> Type(Which which)
    {
        ComPtr<ITypeInfo> info;
        if (which == kInterfaceHalf) {
            // A dual interface's dispatch half names its table half as implemented type -1.
            const ComPtr<ITypeInfo> dispatchHalf = Type(kDispatchHalf);
            // The recursion is one level deep, since kDispatchHalf doesn't enter this branch.
            // `info` is still null here and stands for the missing table half when the dispatch
            // half couldn't be read.
            return dispatchHalf ? ImplementedType(dispatchHalf.Get(), static_cast<UINT>(-1)) : info;
        }
        // The enumerator doubles as the type's position in the library: class 0, dispatch half 1,
        // enumeration 2. kInterfaceHalf is 3, past the last position, and has to be handled above.
        // Reordering Which or the library's types breaks this lookup.
        EXPECT_EQ(S_OK, library_->GetTypeInfo(which, &info));
        return info;
    }

    ComPtr<ITypeLib> library_;
};

TEST_F(TypeLibraryTest, LibraryAttributes)
{
    const LibraryAttributes attributes(library_.Get());
    ASSERT_TRUE(attributes);
    EXPECT_EQ(LIBID_BrindlemossLib, attributes->guid);
    EXPECT_EQ(0u, attributes->lcid);
    EXPECT_EQ(kTargetSystem, attributes->syskind);
    EXPECT_EQ(1, attributes->wMajorVerNum);
    EXPECT_EQ(0, attributes->wMinorVerNum);
    // None was written. LIBFLAG_FHASDISKIMAGE is the loader's own: Windows
    // documents that it may be set and that a reader is to ignore it; Wine's
    // loader adds it to any library read from a file.
    const WORD ignored = WindowsOrWine<WORD>(LIBFLAG_FHASDISKIMAGE, 0);
    // On Windows `ignored` is the flag itself, so the library passes with or without it. Under
    // Wine nothing is masked and the flag has to be there. Any other flag fails on both.
    EXPECT_EQ(WindowsOrWine<WORD>(0, LIBFLAG_FHASDISKIMAGE), attributes->wLibFlags & ~ignored);

    // Index -1 asks for the documentation of the library itself; 0 and up would ask for that of a
    // type in it.
    const Documentation library = DocumentationOf(library_.Get(), -1);
    EXPECT_EQ(L"BrindlemossLib", library.name);
    EXPECT_EQ(L"Brindlemoss 1.0 Type Library", library.helpString);
    EXPECT_EQ(0u, library.helpContext);
    EXPECT_FALSE(library.hasHelpFile);
}

// The library is resource TYPELIB 1 alone, in the language of the server's resources.
TEST(TypeLibraryResource, IsTypelibOneInSimplifiedChinese)
{
    const brindlemoss::UniqueLibrary module = LoadBuiltDllAsData();
    ASSERT_TRUE(module) << GetLastError();

    std::vector<Resource> libraries;
    // All resources are listed and then filtered by type alone, so a second TYPELIB under another
    // name or in another language would appear as an extra element and fail the comparison.
    for (const Resource& resource : ResourcesOf(module.get())) {
        if (resource.type == "TYPELIB") libraries.push_back(resource);
    }
    EXPECT_EQ((std::vector<Resource>{{"TYPELIB", NumberedName(IDR_TYPE_LIBRARY), 0x0804}}), libraries);
}

// The types come in the order class, interface, enumeration, and nothing else is there.
TEST_F(TypeLibraryTest, ThreeTypesInOrderWithTheirAttributes)
{
    // The table below visits only the types it names, so a fourth type in the library would be
    // noticed only by this count.
    EXPECT_EQ(3u, library_->GetTypeInfoCount());
    // `guid` is a reference, so a row must be given a GUID that outlives the table, as the global
    // identifiers used here do.
    struct Expected {
        Which which;
        TYPEKIND kind;
        const wchar_t* name;
        const wchar_t* helpString;
        const GUID& guid;
        WORD typeFlags;
        WORD functions;
        WORD variables;
        WORD implementedTypes;
        WORD tableSize;
    };
    // The library stores 0x11C0 for the dual interface. The loader reports
    // the dispatch half without TYPEFLAG_FOLEAUTOMATION (0x10C0): Windows
    // documents that a dispinterface never carries it, and Wine's loader
    // does the same. That half lists the seven IUnknown and IDispatch methods
    // before the three of its own; the table half keeps all four flags
    // (0x11C0) and its ten slots, a pointer each.
    const Expected types[] = {
        {kClass, TKIND_COCLASS, L"BinaryFile", L"BinaryFile Class", CLSID_BinaryFile, TYPEFLAG_FCANCREATE, 0, 0,
            1, 0},
        {kDispatchHalf, TKIND_DISPATCH, L"IBinaryFile", L"IBinaryFile Interface", IID_IBinaryFile, 0x10C0, 10, 0,
            1, kDispatchTableSize},
        {kInterfaceHalf, TKIND_INTERFACE, L"IBinaryFile", L"IBinaryFile Interface", IID_IBinaryFile, 0x11C0, 3,
            0, 1, kInterfaceTableSize},
        {kEnumeration, TKIND_ENUM, L"UTIL_ENCODE_TYPE", L"EnodeType", GUID_NULL, 0, 0, 6, 0, 0},
    };
    for (const Expected& expected : types) {
        // Prints the enumerator's number. The two halves share a name and an identifier, so a
        // failure message needs it to tell them apart: 1 is the dispatch half, 3 the table half.
        SCOPED_TRACE(expected.which);
        const ComPtr<ITypeInfo> info = Type(expected.which);
        ASSERT_TRUE(info);
        const TypeAttributes attributes(info.Get());
        ASSERT_TRUE(attributes);
        EXPECT_EQ(expected.kind, attributes->typekind);
        EXPECT_EQ(expected.guid, attributes->guid);
        EXPECT_EQ(expected.typeFlags, attributes->wTypeFlags);
        EXPECT_EQ(expected.functions, attributes->cFuncs);
        EXPECT_EQ(expected.variables, attributes->cVars);
        EXPECT_EQ(expected.implementedTypes, attributes->cImplTypes);
        EXPECT_EQ(expected.tableSize, attributes->cbSizeVft);
        // The types carry version 0.0 of their own, apart from the library's 1.0.
        EXPECT_EQ(0, attributes->wMajorVerNum);
        EXPECT_EQ(0, attributes->wMinorVerNum);
        EXPECT_EQ(0u, attributes->lcid);

        // MEMBERID_NIL selects the type's own name and help string instead of a member's.
        const Documentation documentation = DocumentationOf(info.Get(), MEMBERID_NIL);
        // The right side is a std::wstring, so this compares text, not pointers.
        EXPECT_EQ(expected.name, documentation.name);
        EXPECT_EQ(expected.helpString, documentation.helpString);
        EXPECT_EQ(0u, documentation.helpContext);
    }
}

TEST_F(TypeLibraryTest, ClassListsOnlyIBinaryFileAsItsDefault)
{
    const ComPtr<ITypeInfo> binaryFile = Type(kClass);
    ASSERT_TRUE(binaryFile);
    INT flags = -1;
    // Index 0 is the class's only entry; ThreeTypesInOrderWithTheirAttributes checks that the
    // count is 1. The flags are compared as a whole, so the entry may be the default and nothing
    // more, such as an event source.
    EXPECT_EQ(S_OK, binaryFile->GetImplTypeFlags(0, &flags));
    EXPECT_EQ(IMPLTYPEFLAG_FDEFAULT, flags);
    const ComPtr<ITypeInfo> implemented = ImplementedType(binaryFile.Get(), 0);
    ASSERT_TRUE(implemented);
    const TypeAttributes attributes(implemented.Get());
    ASSERT_TRUE(attributes);
    EXPECT_EQ(IID_IBinaryFile, attributes->guid);
    // The class's reference to the dual interface resolves to the dispatch half. The table half
    // has to be asked for separately, as Type does.
    EXPECT_EQ(TKIND_DISPATCH, attributes->typekind);

    // Late binding finds the dispatch half by the interface's identifier; the
    // object's other interfaces are left to QueryInterface.
    ComPtr<ITypeInfo> found;
    ASSERT_EQ(S_OK, library_->GetTypeInfoOfGuid(IID_IBinaryFile, &found));
    const TypeAttributes foundAttributes(found.Get());
    ASSERT_TRUE(foundAttributes);
    EXPECT_EQ(TKIND_DISPATCH, foundAttributes->typekind);
    for (const GUID& absent : {IID_ISupportErrorInfo, IID_IObjectSafety}) {
        ComPtr<ITypeInfo> none;
        EXPECT_EQ(TYPE_E_ELEMENTNOTFOUND, library_->GetTypeInfoOfGuid(absent, &none));
    }
}

TEST_F(TypeLibraryTest, BothHalvesDeriveFromStdOleIDispatch)
{
    for (Which half : {kDispatchHalf, kInterfaceHalf}) {
        SCOPED_TRACE(half);
        const ComPtr<ITypeInfo> info = Type(half);
        ASSERT_TRUE(info);
        // Index 0 is the base for both halves. The table half is reached through index -1 of the
        // dispatch half, which is a different entry.
        const ComPtr<ITypeInfo> base = ImplementedType(info.Get(), 0);
        ASSERT_TRUE(base);
        const TypeAttributes attributes(base.Get());
        ASSERT_TRUE(attributes);
        EXPECT_EQ(IID_IDispatch, attributes->guid);
        EXPECT_EQ(L"IDispatch", DocumentationOf(base.Get(), MEMBERID_NIL).name);

        ComPtr<ITypeLib> container;
        UINT index = 0;
        // The identifier and name alone wouldn't show where the description of IDispatch comes
        // from. The containing library does: it must be version 2.0 of the standard OLE library,
        // so the interface is referenced there and not described again in this one.
        ASSERT_EQ(S_OK, base->GetContainingTypeLib(&container, &index));
        const LibraryAttributes containerAttributes(container.Get());
        ASSERT_TRUE(containerAttributes);
        EXPECT_EQ(kStdOleLibrary, containerAttributes->guid);
        EXPECT_EQ(2, containerAttributes->wMajorVerNum);
        EXPECT_EQ(0, containerAttributes->wMinorVerNum);
    }
}

// The table half lists just the interface's own three methods, so position 0 is Read. In the
// dispatch half the seven inherited methods come first and the positions used here would be wrong.
TEST_F(TypeLibraryTest, MethodsOfTheTableHalf)
{
    // `pointee` and `userType` are compared only when `type` is the kind named beside them; in
    // other rows they are fillers.
    struct Parameter {
        const wchar_t* name;
        USHORT flags;
        VARTYPE type;
        VARTYPE pointee;         // for VT_PTR
        const wchar_t* userType; // for VT_USERDEFINED
        bool hasDefault;
    };
    struct Method {
        MEMBERID id;
        const wchar_t* name;
        const wchar_t* helpString;
        SHORT tableOffset;
        std::vector<Parameter> parameters;
    };
    const Method methods[] = {
        {1, L"Read", L"method Read", kReadOffset,
            {{L"filename", 0x1, VT_BSTR, VT_EMPTY, nullptr, false},
                {L"pVal", 0xA, VT_PTR, VT_VARIANT, nullptr, false}}},
        {2, L"Write", L"method Write", kWriteOffset,
            {{L"filename", 0x1, VT_BSTR, VT_EMPTY, nullptr, false},
                {L"data", 0x1, VT_VARIANT, VT_EMPTY, nullptr, false}}},
        {3, L"WriteString", L"method WriteString", kWriteStringOffset,
            {{L"filename", 0x1, VT_BSTR, VT_EMPTY, nullptr, false},
                {L"data", 0x1, VT_BSTR, VT_EMPTY, nullptr, false},
                {L"type", 0x31, VT_USERDEFINED, VT_EMPTY, L"UTIL_ENCODE_TYPE", true}}},
    };
    const ComPtr<ITypeInfo> info = Type(kInterfaceHalf);
    ASSERT_TRUE(info);
    UINT index = 0;
    for (const Method& expected : methods) {
        SCOPED_TRACE(testing::Message() << "method " << expected.id);
        // A function description has to be given back to the ITypeInfo it came from, so the
        // wrapper is built with `info`. Declared inside the loop, it releases each description
        // before the next is fetched.
        brindlemoss::UniqueFuncDesc function(info.Get());
        // GetFuncDesc takes a position, not a member id: position 0 must hold id 1, position 1 id
        // 2 and position 2 id 3. The rows of `methods` must therefore stay in the library's order.
        ASSERT_EQ(S_OK, info->GetFuncDesc(index++, function.put()));
        EXPECT_EQ(expected.id, function->memid);
        EXPECT_EQ(FUNC_PUREVIRTUAL, function->funckind);
        EXPECT_EQ(INVOKE_FUNC, function->invkind);
        EXPECT_EQ(CC_STDCALL, function->callconv);
        EXPECT_EQ(expected.tableOffset, function->oVft);
        // Stays 0 even for WriteString, whose default for `type` is recorded in that parameter's
        // own description, checked below.
        EXPECT_EQ(0, function->cParamsOpt);
        EXPECT_EQ(0, function->wFuncFlags);
        EXPECT_EQ(VT_HRESULT, function->elemdescFunc.tdesc.vt);
        // Fatal, because the parameter loop below indexes the description's array by the expected
        // count and would read past its end if there were fewer.
        ASSERT_EQ(static_cast<SHORT>(expected.parameters.size()), function->cParams);

        const Documentation documentation = DocumentationOf(info.Get(), expected.id);
        EXPECT_EQ(expected.name, documentation.name);
        EXPECT_EQ(expected.helpString, documentation.helpString);
        EXPECT_EQ(0u, documentation.helpContext);

        // Room for more than is expected: WriteString needs the most, its own name and three
        // parameters, so a surplus name would still be returned and fail the comparison.
        BSTR names[8] = {};
        UINT nameCount = 0;
        EXPECT_EQ(S_OK, info->GetNames(expected.id, names, 8, &nameCount));
        std::vector<std::wstring> actualNames;
        // GetNames hands ownership of each string to the caller. The temporary UniqueBstr takes it
        // and frees it at the end of the statement, after TextOf has read it.
        for (UINT n = 0; n < nameCount; ++n) actualNames.push_back(TextOf(UniqueBstr(names[n]).get()));
        // The method's own name comes first, then the parameters in order; for Read that is Read,
        // filename, pVal.
        std::vector<std::wstring> expectedNames{expected.name};
        for (const Parameter& parameter : expected.parameters) expectedNames.push_back(parameter.name);
        EXPECT_EQ(expectedNames, actualNames);

        for (std::size_t p = 0; p < expected.parameters.size(); ++p) {
            const Parameter& parameter = expected.parameters[p];
            SCOPED_TRACE(testing::Message() << "parameter " << p);
            const ELEMDESC& element = function->lprgelemdescParam[p];
            EXPECT_EQ(parameter.flags, element.paramdesc.wParamFlags);
            // Fatal, because `vt` decides which member of the union in `tdesc` is valid: lptdesc
            // for VT_PTR, hreftype for VT_USERDEFINED. With another type the branches below would
            // read the wrong one.
            ASSERT_EQ(parameter.type, element.tdesc.vt);
            if (parameter.type == VT_PTR) {
                EXPECT_EQ(parameter.pointee, element.tdesc.lptdesc->vt);
            }
            if (parameter.type == VT_USERDEFINED) {
                ComPtr<ITypeInfo> userType;
                ASSERT_EQ(S_OK, info->GetRefTypeInfo(element.tdesc.hreftype, &userType));
                EXPECT_EQ(parameter.userType, DocumentationOf(userType.Get(), MEMBERID_NIL).name);
                ComPtr<ITypeLib> container;
                UINT position = 0;
                ASSERT_EQ(S_OK, userType->GetContainingTypeLib(&container, &position));
                // The position is the type's index within its library, so this compares with
                // kEnumeration, 2, for the same reason that Type can pass the enumerator as an
                // index.
                EXPECT_EQ(static_cast<UINT>(kEnumeration), position);
            }
            if (parameter.hasDefault) {
                ASSERT_NE(nullptr, element.paramdesc.pparamdescex);
                EXPECT_EQ(VT_I4, element.paramdesc.pparamdescex->varDefaultValue.vt);
                // The default is stored as a plain VT_I4, though the parameter's type is the
                // enumeration. Its value 1 is UTIL_ENCODE_TYPE_UTF8 in the table of the
                // enumeration test.
                EXPECT_EQ(1, element.paramdesc.pparamdescex->varDefaultValue.lVal);
            }
        }
    }
}

TEST_F(TypeLibraryTest, EnumerationIsAnIntWithSixConstants)
{
    // The ids count up with the position from 0x40000000, so the constant at position 3 has id
    // 0x40000003. The values happen to run alike, but each is checked by itself.
    struct Member {
        const wchar_t* name;
        LONG value;
        MEMBERID id;
        const wchar_t* helpString;
    };
    const Member members[] = {
        {L"UTIL_ENCODE_TYPE_DEFAULT_LOCALE", 0, 0x40000000, L"default locale"},
        {L"UTIL_ENCODE_TYPE_UTF8", 1, 0x40000001, L"utf8"},
        {L"UTIL_ENCODE_TYPE_UTF16LE", 2, 0x40000002, L"utf16le"},
        {L"UTIL_ENCODE_TYPE_UTF16BE", 3, 0x40000003, L"utf16be"},
        {L"UTIL_ENCODE_TYPE_UTF32LE", 4, 0x40000004, L"utf32le"},
        {L"UTIL_ENCODE_TYPE_UTF32BE", 5, 0x40000005, L"utf32be"},
    };
    const ComPtr<ITypeInfo> info = Type(kEnumeration);
    ASSERT_TRUE(info);
    {
        const TypeAttributes attributes(info.Get());
        ASSERT_TRUE(attributes);
        EXPECT_EQ(4u, attributes->cbSizeInstance);
        EXPECT_EQ(4, attributes->cbAlignment);
    }
    UINT index = 0;
    for (const Member& expected : members) {
        SCOPED_TRACE(testing::Message() << "member " << index);
        brindlemoss::UniqueVarDesc variable(info.Get());
        // Fetches by position, so the rows must keep the library's order. That there are no more
        // than six is checked by the variable count in ThreeTypesInOrderWithTheirAttributes.
        ASSERT_EQ(S_OK, info->GetVarDesc(index++, variable.put()));
        EXPECT_EQ(expected.id, variable->memid);
        EXPECT_EQ(VAR_CONST, variable->varkind);
        EXPECT_EQ(VT_INT, variable->elemdescVar.tdesc.vt);
        // lpvarValue shares a union with the offset of an instance variable and points to a value
        // only for VAR_CONST.
        ASSERT_NE(nullptr, variable->lpvarValue);
        // The constant is declared as VT_INT, but its value is stored as VT_I4, which is why lVal
        // is the member to read.
        EXPECT_EQ(VT_I4, variable->lpvarValue->vt);
        EXPECT_EQ(expected.value, variable->lpvarValue->lVal);

        // Asks by member id, not by position, so this also shows that the id leads back to the
        // same constant.
        const Documentation documentation = DocumentationOf(info.Get(), expected.id);
        EXPECT_EQ(expected.name, documentation.name);
        EXPECT_EQ(expected.helpString, documentation.helpString);
    }
}

} // namespace
