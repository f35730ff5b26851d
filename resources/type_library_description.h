// What Brindlemoss.tlb says about the server's types: the class, its dual
// interface and the enumeration of encodings. The generator in
// build-tools/typelib_generator writes the library from these tables alone, so a
// change to a name, a help string or a parameter is made here and nowhere else.
// The identifiers and the encoding values come from Brindlemoss.h, which
// compiled clients see, so the library cannot drift from the header.
#pragma once

#include "Brindlemoss.h"

#include <oaidl.h>

#include <cstddef>

namespace brindlemoss::type_library {

// A fixed-size run of table rows, so a description can hold rows of different counts.
template <class Row>
struct Rows {
    const Row* first;
    std::size_t count;
    const Row* begin() const { return first; }
    const Row* end() const { return first + count; }
};

template <class Row, std::size_t N>
constexpr Rows<Row> RowsOf(const Row (&rows)[N])
{
    return {rows, N};
}

struct Version {
    WORD major;
    WORD minor;
};

// ---------------------------------------------------------------------------
// The library.

struct LibraryDescription {
    const wchar_t* name;
    const GUID* guid;
    Version version;
    const wchar_t* helpString;
    LCID lcid;
    SYSKIND syskind;
    UINT libFlags;
};

inline constexpr LibraryDescription kLibrary = {
    L"BrindlemossLib",
    &LIBID_BrindlemossLib,
    {1, 0},
    L"Brindlemoss 1.0 Type Library",
    0, // language-neutral
#ifdef _WIN64
    SYS_WIN64, // the generator is built for the DLL's architecture
#else
    SYS_WIN32,
#endif
    0,
};

// ---------------------------------------------------------------------------
// The enumeration of WriteString's encodings.

struct EnumMemberDescription {
    const wchar_t* name;
    LONG value;
    MEMBERID memberId;
    const wchar_t* helpString;
};

struct EnumDescription {
    const wchar_t* name;
    const wchar_t* helpString;
    Version version;
    ULONG size;
    WORD alignment;
    VARTYPE memberType;  // the declared type of every member
    VARTYPE storedValue; // how each member's value is stored
    Rows<EnumMemberDescription> members;
};

inline constexpr EnumMemberDescription kEncodeTypeMembers[] = {
    {L"UTIL_ENCODE_TYPE_DEFAULT_LOCALE", UTIL_ENCODE_TYPE_DEFAULT_LOCALE, 0x40000000, L"default locale"},
    {L"UTIL_ENCODE_TYPE_UTF8", UTIL_ENCODE_TYPE_UTF8, 0x40000001, L"utf8"},
    {L"UTIL_ENCODE_TYPE_UTF16LE", UTIL_ENCODE_TYPE_UTF16LE, 0x40000002, L"utf16le"},
    {L"UTIL_ENCODE_TYPE_UTF16BE", UTIL_ENCODE_TYPE_UTF16BE, 0x40000003, L"utf16be"},
    {L"UTIL_ENCODE_TYPE_UTF32LE", UTIL_ENCODE_TYPE_UTF32LE, 0x40000004, L"utf32le"},
    {L"UTIL_ENCODE_TYPE_UTF32BE", UTIL_ENCODE_TYPE_UTF32BE, 0x40000005, L"utf32be"},
};

// No GUID: clients name the members, never the type.
inline constexpr EnumDescription kEncodeType = {
    L"UTIL_ENCODE_TYPE",
    L"EnodeType", // the published wording, kept as clients have always seen it
    {0, 0},
    4, // the size of an INT on every target
    4,
    VT_INT,
    VT_I4,
    RowsOf(kEncodeTypeMembers),
};

// ---------------------------------------------------------------------------
// The dual interface.

// The parameter types that the methods use; the enumeration is the one above.
enum class ParameterType { Bstr, Variant, PointerToVariant, EncodeType };

struct ParameterDescription {
    const wchar_t* name;
    ParameterType type;
    USHORT flags;
    LONG defaultValue; // stored as VT_I4; read only with PARAMFLAG_FHASDEFAULT
};

struct MethodDescription {
    MEMBERID dispatchId;
    const wchar_t* name;
    const wchar_t* helpString;
    Rows<ParameterDescription> parameters;
};

// What every method of the interface shares.
struct MethodForm {
    FUNCKIND funcKind;
    INVOKEKIND invokeKind;
    CALLCONV callConv;
    VARTYPE returnType;
    WORD funcFlags;
    SHORT optionalVariants; // cParamsOpt: counts trailing optional VARIANTs only
};

struct InterfaceDescription {
    const wchar_t* name;
    const GUID* guid;
    const wchar_t* helpString;
    UINT typeFlags;
    Version version;
    const wchar_t* baseLibrary; // where the base interface is taken from
    const GUID* base;
    MethodForm form;
    Rows<MethodDescription> methods;
};

inline constexpr ParameterDescription kReadParameters[] = {
    {L"filename", ParameterType::Bstr, PARAMFLAG_FIN, 0},
    {L"pVal", ParameterType::PointerToVariant, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL, 0},
};

inline constexpr ParameterDescription kWriteParameters[] = {
    {L"filename", ParameterType::Bstr, PARAMFLAG_FIN, 0},
    {L"data", ParameterType::Variant, PARAMFLAG_FIN, 0},
};

// A late-bound caller that leaves `type` out gets UTF-8 from the library's default.
inline constexpr ParameterDescription kWriteStringParameters[] = {
    {L"filename", ParameterType::Bstr, PARAMFLAG_FIN, 0},
    {L"data", ParameterType::Bstr, PARAMFLAG_FIN, 0},
    {L"type", ParameterType::EncodeType, PARAMFLAG_FIN | PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT,
        UTIL_ENCODE_TYPE_UTF8},
};

// In table order: slots 7, 8 and 9 follow IDispatch's seven.
inline constexpr MethodDescription kBinaryFileMethods[] = {
    {1, L"Read", L"method Read", RowsOf(kReadParameters)},
    {2, L"Write", L"method Write", RowsOf(kWriteParameters)},
    {3, L"WriteString", L"method WriteString", RowsOf(kWriteStringParameters)},
};

inline constexpr InterfaceDescription kBinaryFileInterface = {
    L"IBinaryFile",
    &IID_IBinaryFile,
    L"IBinaryFile Interface",
    // OLE Automation lets the platform marshal the interface from this description.
    TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE,
    {0, 0},
    L"stdole2.tlb",
    &IID_IDispatch,
    {FUNC_PUREVIRTUAL, INVOKE_FUNC, CC_STDCALL, VT_HRESULT, 0, 0},
    RowsOf(kBinaryFileMethods),
};

// ---------------------------------------------------------------------------
// The class. It lists IBinaryFile alone: ISupportErrorInfo and IObjectSafety
// are found through QueryInterface, and there is no event interface.

struct ClassDescription {
    const wchar_t* name;
    const GUID* guid;
    const wchar_t* helpString;
    UINT typeFlags;
    Version version;
    INT interfaceFlags; // of its one interface, kBinaryFileInterface
};

inline constexpr ClassDescription kBinaryFileClass = {
    L"BinaryFile",
    &CLSID_BinaryFile,
    L"BinaryFile Class",
    TYPEFLAG_FCANCREATE,
    {0, 0},
    IMPLTYPEFLAG_FDEFAULT,
};

} // namespace brindlemoss::type_library
