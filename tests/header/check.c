/* The header as a C client uses it: the interface through lpVtbl and the
   call macros of all ten slots, the identifiers and codes. Compiled with
   every warning as an error; linked with check_second.c, which includes the
   header too, to show that its identifiers are defined once per program. */
#define COBJMACROS
#include "Brindlemoss.h"

const GUID* SecondCopyOfTheClassId(void);

HRESULT CallEverySlot(IBinaryFile* file, BSTR name, BSTR text)
{
    IBinaryFile* same = NULL;
    UINT count = 0;
    ITypeInfo* info = NULL;
    LPOLESTR names[1];
    DISPID id = 0;
    DISPPARAMS none = {NULL, NULL, 0, 0};
    VARIANT result;
    HRESULT hr;
    names[0] = name;
    VariantInit(&result);
    hr = IBinaryFile_QueryInterface(file, &IID_IBinaryFile, (void**)&same);
    if (SUCCEEDED(hr)) IBinaryFile_Release(same);
    IBinaryFile_AddRef(file);
    IBinaryFile_Release(file);
    hr = IBinaryFile_GetTypeInfoCount(file, &count);
    hr = IBinaryFile_GetTypeInfo(file, 0, LOCALE_USER_DEFAULT, &info);
    hr = IBinaryFile_GetIDsOfNames(file, &IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    hr = IBinaryFile_Invoke(file, id, &IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, NULL, NULL);
    hr = IBinaryFile_WriteString(file, name, text, UTIL_ENCODE_TYPE_UTF16LE);
    hr = IBinaryFile_Read(file, name, &result);
    hr = IBinaryFile_Write(file, name, result);
    if (hr == BF_E_OPENFILE || hr == BF_E_READFILE || hr == BF_E_WRITEFILE || hr == BF_E_CREATE) return hr;
    return IsEqualGUID(&CLSID_BinaryFile, SecondCopyOfTheClassId()) && !IsEqualGUID(&LIBID_BrindlemossLib, &APPID_Brindlemoss)
               ? S_OK
               : E_FAIL;
}

int main(void) { return 0; }
