// Brindlemoss.h: the interface of Brindlemoss.dll for compiled clients.
//
// Include it from C++ (or C) and link nothing extra: the identifiers are
// defined here as selectany constants, and IBinaryFile carries its
// __uuidof, so Microsoft::WRL::ComPtr<IBinaryFile> works as it is.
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

#define BRINDLEMOSS_DEFINE_GUID_(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    EXTERN_C const GUID DECLSPEC_SELECTANY name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}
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

#ifdef __cplusplus

// Dispatch identifiers 1 to 3; table slots 7 to 9.
struct DECLSPEC_NOVTABLE IBinaryFile : public IDispatch
{
    // Loads the whole file into a new byte array (VT_ARRAY | VT_UI1, lower bound 0).
    virtual HRESULT STDMETHODCALLTYPE Read(BSTR filename, VARIANT* pVal) = 0;
    // Stores a byte array, or a VT_BYREF | VT_VARIANT reference to one, creating
    // missing parent directories and replacing any existing file.
    virtual HRESULT STDMETHODCALLTYPE Write(BSTR filename, VARIANT data) = 0;
    // Stores the text in the chosen encoding behind its byte-order mark.
    virtual HRESULT STDMETHODCALLTYPE WriteString(BSTR filename, BSTR data, UTIL_ENCODE_TYPE type) = 0;
};

#define BRINDLEMOSS_UUID_DECL_(type, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    __CRT_UUID_DECL(type, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)
#define BRINDLEMOSS_UUID_DECL(type, parts) BRINDLEMOSS_UUID_DECL_(type, parts)
BRINDLEMOSS_UUID_DECL(IBinaryFile, BRINDLEMOSS_GUID_IID_IBinaryFile)

#endif // __cplusplus

#endif // BRINDLEMOSS_H
