// Brindlemoss.h: the interface of Brindlemoss.dll for compiled clients.
//
// Include it from C++ or C, with any Windows compiler, and link nothing
// extra: the identifiers are defined here as selectany constants (one copy
// per program, however many files include this). In C++ IBinaryFile
// carries its GUID for __uuidof, so Microsoft::WRL::ComPtr<IBinaryFile> and
// IID_PPV_ARGS work as they are. In C it is a table of function pointers
// behind lpVtbl, with the call macros IBinaryFile_Read(This, ...) and the
// rest when COBJMACROS is defined before the include.
#ifndef BRINDLEMOSS_H
#define BRINDLEMOSS_H

#include <windows.h>
#include <oaidl.h>

// The identifiers, each spelled once, as the eleven parts of a GUID.
// The build reads these lines to write the registry scripts and the type
// library, so keep each on one line in this form.
#define BRINDLEMOSS_GUID_CLSID_BinaryFile 0x93518408, 0x16BA, 0x4D25, 0xA1, 0x5C, 0x3C, 0x71, 0x74, 0x80, 0x75, 0x3C
#define BRINDLEMOSS_GUID_IID_IBinaryFile 0x36789F77, 0x34A2, 0x4205, 0x81, 0x90, 0x4F, 0x11, 0x7D, 0xDE, 0xCF, 0x13
#define BRINDLEMOSS_GUID_LIBID_BrindlemossLib 0xE8AEF479, 0xD23C, 0x49C2, 0x9D, 0x58, 0xF0, 0xD9, 0x74, 0xE7, 0x17, 0x69
#define BRINDLEMOSS_GUID_APPID_Brindlemoss 0xF9C2582F, 0x9A93, 0x43F0, 0x93, 0xDF, 0x71, 0x45, 0xCC, 0x7E, 0x12, 0x19

// The interface's identifier once more, as text, for the compilers whose
// __uuidof takes it only so (__declspec(uuid)); the tests check that it
// spells BRINDLEMOSS_GUID_IID_IBinaryFile.
#define BRINDLEMOSS_UUID_TEXT_IID_IBinaryFile "36789F77-34A2-4205-8190-4F117DDECF13"

// A const object at file scope has external linkage in C, and needs extern
// (here extern "C") for it in C++.
#ifdef __cplusplus
#define BRINDLEMOSS_GUID_LINKAGE_ extern "C"
#else
#define BRINDLEMOSS_GUID_LINKAGE_
#endif
#define BRINDLEMOSS_DEFINE_GUID_(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    BRINDLEMOSS_GUID_LINKAGE_ const GUID DECLSPEC_SELECTANY name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}
#define BRINDLEMOSS_DEFINE_GUID(name, parts) BRINDLEMOSS_DEFINE_GUID_(name, parts)

BRINDLEMOSS_DEFINE_GUID(CLSID_BinaryFile, BRINDLEMOSS_GUID_CLSID_BinaryFile);
BRINDLEMOSS_DEFINE_GUID(IID_IBinaryFile, BRINDLEMOSS_GUID_IID_IBinaryFile);
BRINDLEMOSS_DEFINE_GUID(LIBID_BrindlemossLib, BRINDLEMOSS_GUID_LIBID_BrindlemossLib);
BRINDLEMOSS_DEFINE_GUID(APPID_Brindlemoss, BRINDLEMOSS_GUID_APPID_Brindlemoss);

// The failure codes of the file system: FACILITY_ITF, codes 700 to 703.
// Each comes with a fixed message in simplified Chinese, published as the
// thread's error object (source "IBinaryFile", GUID CLSID_BinaryFile).
#define BF_E_OPENFILE ((HRESULT)0x800402BCL)  // opening the file failed
#define BF_E_READFILE ((HRESULT)0x800402BDL)  // reading the file failed
#define BF_E_WRITEFILE ((HRESULT)0x800402BEL) // writing the file failed
#define BF_E_CREATE ((HRESULT)0x800402BFL)    // creating a directory failed

// The encodings of WriteString.
typedef enum UTIL_ENCODE_TYPE
{
    UTIL_ENCODE_TYPE_DEFAULT_LOCALE = 0, // the ANSI code page, no mark
    UTIL_ENCODE_TYPE_UTF8 = 1,           // EF BB BF
    UTIL_ENCODE_TYPE_UTF16LE = 2,        // FF FE
    UTIL_ENCODE_TYPE_UTF16BE = 3,        // FE FF
    UTIL_ENCODE_TYPE_UTF32LE = 4,        // FF FE 00 00
    UTIL_ENCODE_TYPE_UTF32BE = 5         // 00 00 FE FF
} UTIL_ENCODE_TYPE;

// Dispatch identifiers 1 to 3; table slots 7 to 9 (after IUnknown's three
// and IDispatch's four).
#ifdef __cplusplus

#if defined(_MSC_VER)
#define BRINDLEMOSS_INTERFACE_ struct __declspec(uuid(BRINDLEMOSS_UUID_TEXT_IID_IBinaryFile)) DECLSPEC_NOVTABLE
#else
#define BRINDLEMOSS_INTERFACE_ struct DECLSPEC_NOVTABLE
#endif

BRINDLEMOSS_INTERFACE_ IBinaryFile : public IDispatch
{
    // Loads the whole file into a new byte array (VT_ARRAY | VT_UI1, lower bound 0).
    virtual HRESULT STDMETHODCALLTYPE Read(BSTR filename, VARIANT* pVal) = 0;
    // Stores a byte array, or a VT_BYREF | VT_VARIANT reference to one, creating
    // missing parent directories and replacing any existing file.
    virtual HRESULT STDMETHODCALLTYPE Write(BSTR filename, VARIANT data) = 0;
    // Stores the text in the chosen encoding behind its byte-order mark.
    virtual HRESULT STDMETHODCALLTYPE WriteString(BSTR filename, BSTR data, UTIL_ENCODE_TYPE type) = 0;
};

// mingw-w64's __uuidof reads a declaration of its own.
#if !defined(_MSC_VER) && defined(__CRT_UUID_DECL)
#define BRINDLEMOSS_UUID_DECL_(type, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    __CRT_UUID_DECL(type, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)
#define BRINDLEMOSS_UUID_DECL(type, parts) BRINDLEMOSS_UUID_DECL_(type, parts)
BRINDLEMOSS_UUID_DECL(IBinaryFile, BRINDLEMOSS_GUID_IID_IBinaryFile)
#endif

#else // C

typedef struct IBinaryFile IBinaryFile;

typedef struct IBinaryFileVtbl
{
    BEGIN_INTERFACE
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IBinaryFile* This, REFIID riid, void** ppvObject);
    ULONG(STDMETHODCALLTYPE* AddRef)(IBinaryFile* This);
    ULONG(STDMETHODCALLTYPE* Release)(IBinaryFile* This);
    HRESULT(STDMETHODCALLTYPE* GetTypeInfoCount)(IBinaryFile* This, UINT* pctinfo);
    HRESULT(STDMETHODCALLTYPE* GetTypeInfo)(IBinaryFile* This, UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo);
    HRESULT(STDMETHODCALLTYPE* GetIDsOfNames)(IBinaryFile* This, REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                                              LCID lcid, DISPID* rgDispId);
    HRESULT(STDMETHODCALLTYPE* Invoke)(IBinaryFile* This, DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                       DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                       UINT* puArgErr);
    HRESULT(STDMETHODCALLTYPE* Read)(IBinaryFile* This, BSTR filename, VARIANT* pVal);
    HRESULT(STDMETHODCALLTYPE* Write)(IBinaryFile* This, BSTR filename, VARIANT data);
    HRESULT(STDMETHODCALLTYPE* WriteString)(IBinaryFile* This, BSTR filename, BSTR data, UTIL_ENCODE_TYPE type);
    END_INTERFACE
} IBinaryFileVtbl;

struct IBinaryFile
{
    CONST_VTBL struct IBinaryFileVtbl* lpVtbl;
};

#ifdef COBJMACROS
#define IBinaryFile_QueryInterface(This, riid, ppvObject) ((This)->lpVtbl->QueryInterface(This, riid, ppvObject))
#define IBinaryFile_AddRef(This) ((This)->lpVtbl->AddRef(This))
#define IBinaryFile_Release(This) ((This)->lpVtbl->Release(This))
#define IBinaryFile_GetTypeInfoCount(This, pctinfo) ((This)->lpVtbl->GetTypeInfoCount(This, pctinfo))
#define IBinaryFile_GetTypeInfo(This, iTInfo, lcid, ppTInfo) ((This)->lpVtbl->GetTypeInfo(This, iTInfo, lcid, ppTInfo))
#define IBinaryFile_GetIDsOfNames(This, riid, rgszNames, cNames, lcid, rgDispId) \
    ((This)->lpVtbl->GetIDsOfNames(This, riid, rgszNames, cNames, lcid, rgDispId))
#define IBinaryFile_Invoke(This, dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr) \
    ((This)->lpVtbl->Invoke(This, dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr))
#define IBinaryFile_Read(This, filename, pVal) ((This)->lpVtbl->Read(This, filename, pVal))
#define IBinaryFile_Write(This, filename, data) ((This)->lpVtbl->Write(This, filename, data))
#define IBinaryFile_WriteString(This, filename, data, type) ((This)->lpVtbl->WriteString(This, filename, data, type))
#endif // COBJMACROS

#endif // __cplusplus

#endif // BRINDLEMOSS_H
