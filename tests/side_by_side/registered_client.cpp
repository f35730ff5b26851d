// A client of the registered server, as a program of one architecture meets
// it: creates the object by its programmatic identifier through the
// registry, writes a file early-bound, then reads it back on a thread of
// the multithreaded apartment through a proxy of IBinaryFile, which only
// the registered interface and type library make possible. Prints "ok" and
// exits 0, or prints the step that failed with its code.
//
//     registered_client.exe <file>
#include "Brindlemoss.h"
#include "unique_resource.h"

#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <cstdio>

using brindlemoss::UniqueBstr;
using brindlemoss::UniqueVariant;
using Microsoft::WRL::ComPtr;

namespace {

int Failed(const char* step, HRESULT hr)
{
    std::printf("%s failed: 0x%08lX\n", step, static_cast<unsigned long>(hr));
    return 1;
}

struct ProxyRead {
    IStream* marshalled; // released by the reading thread
    BSTR file;
    LONG count = 0;
    HRESULT result = E_FAIL;
};

// Unmarshals the object in a thread of the multithreaded apartment and
// reads the file through the proxy; the bytes' count, or a failure code.
HRESULT ReadThroughProxy(IStream* marshalled, BSTR file, LONG* count)
{
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(hr)) return hr;
    {
        ComPtr<IBinaryFile> proxy;
        hr = CoGetInterfaceAndReleaseStream(marshalled, IID_IBinaryFile, reinterpret_cast<void**>(proxy.GetAddressOf()));
        if (SUCCEEDED(hr)) {
            UniqueVariant bytes;
            hr = proxy->Read(file, bytes.get());
            if (SUCCEEDED(hr)) {
                LONG upper = -1;
                hr = bytes->vt == (VT_ARRAY | VT_UI1) ? SafeArrayGetUBound(bytes->parray, 1, &upper) : E_FAIL;
                *count = upper + 1;
            }
        }
    }
    CoUninitialize();
    return hr;
}

DWORD WINAPI ReadingThread(void* argument)
{
    auto* read = static_cast<ProxyRead*>(argument);
    read->result = ReadThroughProxy(read->marshalled, read->file, &read->count);
    return 0;
}

int Run(const wchar_t* path)
{
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(L"Brindlemoss.BinaryFile", &clsid);
    if (FAILED(hr)) return Failed("CLSIDFromProgID", hr);
    ComPtr<IBinaryFile> file;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBinaryFile,
                          reinterpret_cast<void**>(file.GetAddressOf()));
    if (FAILED(hr)) return Failed("CoCreateInstance", hr);

    const UniqueBstr name(SysAllocString(path));
    const UniqueBstr text(SysAllocString(L"side by side"));
    if (!name || !text) return Failed("SysAllocString", E_OUTOFMEMORY);
    hr = file->WriteString(name.get(), text.get(), UTIL_ENCODE_TYPE_UTF8);
    if (FAILED(hr)) return Failed("WriteString", hr);

    ProxyRead read{nullptr, name.get()};
    hr = CoMarshalInterThreadInterfaceInStream(IID_IBinaryFile, file.Get(), &read.marshalled);
    if (FAILED(hr)) return Failed("CoMarshalInterThreadInterfaceInStream", hr);
    brindlemoss::UniqueHandle reader(CreateThread(nullptr, 0, ReadingThread, &read, 0, nullptr));
    if (!reader) return Failed("CreateThread", HRESULT_FROM_WIN32(GetLastError()));
    // The proxy's calls come back to this apartment, which must pump its
    // messages while it waits.
    HANDLE handles[] = {reader.get()};
    DWORD index = 0;
    hr = CoWaitForMultipleHandles(0, INFINITE, 1, handles, &index);
    if (FAILED(hr)) return Failed("CoWaitForMultipleHandles", hr);
    if (FAILED(read.result)) return Failed("Read through a proxy", read.result);
    // The mark of UTF-8 and the twelve characters.
    if (read.count != 15) return Failed("Read through a proxy: the byte count", E_FAIL);
    std::printf("ok\n");
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::printf("usage: registered_client <file>\n");
        return 2;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
    const int result = Run(argv[1]);
    CoUninitialize();
    return result;
}
