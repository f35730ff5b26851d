// A compiled client that uses Brindlemoss.dll without registering it: its
// manifest, unregistered_client.exe.manifest beside it, depends on the
// assembly Brindlemoss.BinaryFile, whose manifest and DLL lie beside it too
// (or in a subfolder named Brindlemoss.BinaryFile). Nothing is written to
// the registry, so no administrator rights are needed.
//
//     unregistered_client.exe <file>
#include "Brindlemoss.h"

#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <cstdio>

using Microsoft::WRL::ComPtr;

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::printf("usage: unregistered_client <file>\n");
        return 2;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
    int status = 1;
    {
        // The class comes from the activation context that the manifest
        // gives the process, exactly as if it were registered.
        ComPtr<IBinaryFile> file;
        HRESULT hr = CoCreateInstance(CLSID_BinaryFile, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&file));
        if (SUCCEEDED(hr)) {
            BSTR name = SysAllocString(argv[1]);
            BSTR text = SysAllocString(L"written without registration");
            hr = file->WriteString(name, text, UTIL_ENCODE_TYPE_UTF8);
            VARIANT bytes;
            VariantInit(&bytes);
            if (SUCCEEDED(hr)) hr = file->Read(name, &bytes);
            if (SUCCEEDED(hr)) {
                LONG upper = -1;
                SafeArrayGetUBound(bytes.parray, 1, &upper);
                std::printf("wrote and read back %ld bytes of %ls\n", upper + 1, argv[1]);
                status = 0;
            }
            VariantClear(&bytes);
            SysFreeString(text);
            SysFreeString(name);
        }
        if (FAILED(hr)) std::printf("failed: 0x%08lX\n", static_cast<unsigned long>(hr));
    }
    CoUninitialize();
    return status;
}
