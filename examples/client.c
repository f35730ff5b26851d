/* A C client of the registered Brindlemoss.dll: creates BinaryFile by its
   class identifier, calls WriteString, Read and Write through the table of
   IBinaryFile with the header's call macros, and shows a failure with its
   error object. Build it with any C compiler for Windows, linking ole32,
   oleaut32 and uuid; COBJMACROS gives the IBinaryFile_Method(This, ...)
   macros. */
#define COBJMACROS
#include "Brindlemoss.h"

#include <stdio.h>
#include <wchar.h>

/* The error object goes with the failure only if the object says it
   publishes them for this interface. */
static void PrintFailure(IBinaryFile* file, const char* call, HRESULT hr)
{
    ISupportErrorInfo* support = NULL;
    IErrorInfo* info = NULL;
    BSTR source = NULL;
    BSTR description = NULL;
    UINT i;

    printf("%s failed: 0x%08lX\n", call, (unsigned long)hr);
    if (FAILED(IBinaryFile_QueryInterface(file, &IID_ISupportErrorInfo, (void**)&support))) {
        printf("  no error object\n");
        return;
    }
    hr = support->lpVtbl->InterfaceSupportsErrorInfo(support, &IID_IBinaryFile);
    support->lpVtbl->Release(support);
    if (hr != S_OK || GetErrorInfo(0, &info) != S_OK) {
        printf("  no error object\n");
        return;
    }
    info->lpVtbl->GetSource(info, &source);
    info->lpVtbl->GetDescription(info, &description);
    printf("  source:      %ls\n", source ? source : L"");
    printf("  description:");
    for (i = 0; description && i < SysStringLen(description); ++i) printf(" U+%04X", (unsigned)description[i]);
    printf("\n");
    SysFreeString(source);
    SysFreeString(description);
    info->lpVtbl->Release(info);
}

static void PrintBytes(const VARIANT* bytes)
{
    LONG lower = 0;
    LONG upper = -1;
    LONG i;
    unsigned char* data = NULL;
    if (bytes->vt != (VT_ARRAY | VT_UI1)) {
        printf("Read: not a byte array (vt 0x%04X)\n", (unsigned)bytes->vt);
        return;
    }
    SafeArrayGetLBound(bytes->parray, 1, &lower);
    SafeArrayGetUBound(bytes->parray, 1, &upper);
    printf("Read: %ld bytes:", (long)(upper - lower + 1));
    if (SUCCEEDED(SafeArrayAccessData(bytes->parray, (void**)&data))) {
        for (i = 0; i <= upper - lower && i < 16; ++i) printf(" %02X", data[i]);
        SafeArrayUnaccessData(bytes->parray);
    }
    printf("\n");
}

static int Run(void)
{
    IBinaryFile* file = NULL;
    wchar_t folder[MAX_PATH + 64];
    wchar_t path[MAX_PATH + 96];
    BSTR name;
    BSTR text;
    VARIANT bytes;
    HRESULT hr;
    int status = 1;

    hr = CoCreateInstance(&CLSID_BinaryFile, NULL, CLSCTX_INPROC_SERVER, &IID_IBinaryFile, (void**)&file);
    if (FAILED(hr)) {
        printf("CoCreateInstance(CLSID_BinaryFile) failed: 0x%08lX (is Brindlemoss.dll registered?)\n",
               (unsigned long)hr);
        return 1;
    }
    GetTempPathW(MAX_PATH, folder);
    swprintf(folder + wcslen(folder), 64, L"brindlemoss-c-client\\%lu\\", (unsigned long)GetTickCount());
    printf("Folder: %ls\n", folder);

    /* A, the euro sign and a grinning face, in UTF-16LE behind its mark. */
    swprintf(path, MAX_PATH + 96, L"%lstext.txt", folder);
    name = SysAllocString(path);
    text = SysAllocString(L"A\x20AC\xD83D\xDE00");
    hr = IBinaryFile_WriteString(file, name, text, UTIL_ENCODE_TYPE_UTF16LE);
    if (FAILED(hr)) {
        PrintFailure(file, "WriteString", hr);
    } else {
        printf("WriteString(UTF-16LE): done\n");
        VariantInit(&bytes);
        hr = IBinaryFile_Read(file, name, &bytes);
        if (FAILED(hr)) {
            PrintFailure(file, "Read", hr);
        } else {
            PrintBytes(&bytes);
            SysFreeString(name);
            swprintf(path, MAX_PATH + 96, L"%lscopy\\text.txt", folder);
            name = SysAllocString(path);
            hr = IBinaryFile_Write(file, name, bytes);
            if (FAILED(hr)) {
                PrintFailure(file, "Write", hr);
            } else {
                printf("Write: done, its new folder made on the way\n");
                status = 0;
            }
            VariantClear(&bytes);
        }
    }
    SysFreeString(text);
    SysFreeString(name);

    if (status == 0) {
        printf("\nRead of a file that does not exist:\n");
        swprintf(path, MAX_PATH + 96, L"%lsmissing.bin", folder);
        name = SysAllocString(path);
        VariantInit(&bytes);
        hr = IBinaryFile_Read(file, name, &bytes);
        SysFreeString(name);
        PrintFailure(file, "Read", hr);
        if (hr != BF_E_OPENFILE) status = 1;
    }
    IBinaryFile_Release(file);
    return status;
}

int main(void)
{
    int status;
    if (FAILED(CoInitializeEx(NULL, COINIT_APARTMENTTHREADED))) return 1;
    status = Run();
    CoUninitialize();
    return status;
}
