// A client of the server that is not registered: the class comes from the
// activation context, which the client's own manifest (a file beside it, or
// embedded) or, with --activate, the assembly manifest made active at run
// time provides. Prints one line per fact, PASS or FAIL, and exits 1 when
// any failed.
//
//     sxs_client.exe <scratch folder> [--activate <assembly manifest>] [--marshal]
//     sxs_client.exe <scratch folder> --unregistered
//
// --unregistered shows only that the class cannot be created without a
// context: REGDB_E_CLASSNOTREG.
// --marshal also reads through a proxy from a thread of the multithreaded
// apartment; the platform's marshaller then registers the type library, so
// the driver runs it last, in a prefix of its own.
#include "Brindlemoss.h"
#include "late_bound_caller.h"
#include "unique_resource.h"

#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

using brindlemoss::UniqueBstr;
using brindlemoss::UniqueVariant;
using Microsoft::WRL::ComPtr;
using Bytes = std::vector<unsigned char>;

namespace {

// Drives one server object through early-bound, late-bound, failing and, on request,
// cross-apartment calls, and turns each outcome into a line through Check, which counts failures
// here for the exit code. wmain holds a single-threaded apartment open around Run; Run reads the
// switches, activates a context if asked, creates the object and passes it to the check functions.
// LateBound has to come before Marshalled, which reads the file that LateBound wrote. The object
// is released while the context is still active, and the context is given up before COM is closed.
int g_failures = 0;

// The code is printed only for a failure: Check(false, "x", E_FAIL) gives "FAIL: x (0x80004005)".
// The counter has no lock, so only the main thread calls this; the worker thread hands its result
// back in ProxyRead.
void Check(bool passed, const char* fact, HRESULT hr = S_OK)
{
    std::printf("%s: %s", passed ? "PASS" : "FAIL", fact);
    if (!passed) std::printf(" (0x%08lX)", static_cast<unsigned long>(hr));
    std::printf("\n");
    if (!passed) ++g_failures;
}

UniqueBstr Bstr(const std::wstring& text) { return UniqueBstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))); }

Bytes BytesOf(const VARIANT& value)
{
    // Any other variant gives an empty vector, so a comparison with expected bytes fails instead
    // of reading through a wrong pointer.
    if (value.vt != (VT_ARRAY | VT_UI1) || !value.parray) return {};
    LONG upper = -1;
    SafeArrayGetUBound(value.parray, 1, &upper);
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(value.parray, &data))) return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The count is upper + 1, which takes the lower bound as 0: 256 bytes have the upper bound
    // 255. An empty array, or a bound that could not be read, leaves -1 and copies nothing.
    Bytes copy(bytes, bytes + upper + 1);
    SafeArrayUnaccessData(value.parray);
    return copy;
}

ComPtr<IBinaryFile> Create(REFCLSID clsid, HRESULT* hr)
{
    ComPtr<IBinaryFile> file;
    *hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBinaryFile,
                           reinterpret_cast<void**>(file.GetAddressOf()));
    return file;
}

// Early-bound: Write and WriteString, each read back.
void EarlyBound(IBinaryFile* file, const std::wstring& folder)
{
    // Each byte value once, so a writer that stopped at a zero byte or translated line ends would
    // be caught.
    const Bytes all = [] {
        Bytes bytes;
        for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<unsigned char>(value));
        return bytes;
    }();
    UniqueVariant data;
    data->vt = VT_ARRAY | VT_UI1;
    data->parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(all.size()));
    void* raw = nullptr;
    SafeArrayAccessData(data->parray, &raw);
    std::memcpy(raw, all.data(), all.size());
    SafeArrayUnaccessData(data->parray);

    const UniqueBstr bytesFile = Bstr(folder + L"\\early\\all.bin");
    HRESULT hr = file->Write(bytesFile.get(), *data.get());
    Check(hr == S_OK, "early-bound Write into new folders", hr);
    UniqueVariant read;
    hr = file->Read(bytesFile.get(), read.get());
    Check(hr == S_OK && BytesOf(*read.get()) == all, "early-bound Read gives the 256 bytes back", hr);

    const UniqueBstr textFile = Bstr(folder + L"\\early\\text.txt");
    const UniqueBstr text = Bstr(L"A\u20AC");
    hr = file->WriteString(textFile.get(), text.get(), UTIL_ENCODE_TYPE_UTF16LE);
    UniqueVariant textBytes;
    const HRESULT readHr = file->Read(textFile.get(), textBytes.get());
    // U+0041 is stored low byte first as 41 00 and U+20AC as AC 20, after the mark FF FE.
    Check(hr == S_OK && readHr == S_OK && BytesOf(*textBytes.get()) == Bytes{0xFF, 0xFE, 0x41, 0x00, 0xAC, 0x20},
          "early-bound WriteString writes FF FE 41 00 AC 20", FAILED(hr) ? hr : readHr);
}

// Late-bound, through the type information of the activation context's
// type library: WriteString with the default encoding, then Read.
void LateBound(IBinaryFile* file, const std::wstring& folder)
{
    ComPtr<IDispatch> dispatch;
    file->QueryInterface(IID_PPV_ARGS(&dispatch));
    LateBoundCaller caller(dispatch);
    const UniqueBstr name = Bstr(folder + L"\\late\\text.txt");
    const UniqueBstr text = Bstr(L"late");
    UniqueVariant none;
    // The third argument is left out, so the server has to supply the encoding; the bytes read
    // below, which start with EF BB BF, show that it is UTF-8 with its mark.
    HRESULT hr = caller.Call(L"WriteString", {BstrArgument(name.get()), BstrArgument(text.get())}, none.get());
    Check(hr == S_OK, "late-bound WriteString with the default encoding", hr);
    UniqueVariant read;
    hr = caller.Call(L"Read", {BstrArgument(name.get())}, read.get());
    Check(hr == S_OK && BytesOf(*read.get()) == Bytes{0xEF, 0xBB, 0xBF, 'l', 'a', 't', 'e'},
          "late-bound Read gives the UTF-8 text back", hr);
}

void ErrorObject(IBinaryFile* file, const std::wstring& folder)
{
    const UniqueBstr missing = Bstr(folder + L"\\missing.bin");
    UniqueVariant read;
    const HRESULT hr = file->Read(missing.get(), read.get());
    ComPtr<IErrorInfo> info;
    // GetErrorInfo takes the calling thread's error object and clears it, so it has to follow the
    // failing call directly. With none published, info stays null and the check fails.
    GetErrorInfo(0, &info);
    UniqueBstr description;
    if (info) info->GetDescription(description.put());
    Check(hr == BF_E_OPENFILE && description && std::wcscmp(description.get(), L"\u6253\u5F00\u6587\u4EF6\u5931\u8D25") == 0,
          "a failing Read publishes its error object", hr);
}

// Shared by Marshalled and its thread without a lock: Marshalled fills in the stream and the name
// before the thread starts, and reads result and bytes only after waiting for it to end. E_FAIL as
// the start value makes the check fail if the thread gives up early.
struct ProxyRead {
    IStream* marshalled;
    BSTR file;
    HRESULT result = E_FAIL;
    Bytes bytes;
};

DWORD WINAPI ReadThroughProxy(void* argument)
{
    auto* read = static_cast<ProxyRead*>(argument);
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 0;
    {
        // The inner block releases the proxy before CoUninitialize, since an interface pointer
        // must not outlive its apartment.
        ComPtr<IBinaryFile> proxy;
        read->result = CoGetInterfaceAndReleaseStream(read->marshalled, IID_IBinaryFile,
                                                      reinterpret_cast<void**>(proxy.GetAddressOf()));
        if (SUCCEEDED(read->result)) {
            UniqueVariant bytes;
            read->result = proxy->Read(read->file, bytes.get());
            read->bytes = BytesOf(*bytes.get());
        }
    }
    CoUninitialize();
    return 0;
}

void Marshalled(IBinaryFile* file, const std::wstring& folder)
{
    const UniqueBstr name = Bstr(folder + L"\\late\\text.txt");
    ProxyRead read{nullptr, name.get(), E_FAIL, {}};
    HRESULT hr = CoMarshalInterThreadInterfaceInStream(IID_IBinaryFile, file, &read.marshalled);
    if (FAILED(hr)) return Check(false, "IBinaryFile marshals to another apartment", hr);
    brindlemoss::UniqueHandle thread(CreateThread(nullptr, 0, ReadThroughProxy, &read, 0, nullptr));
    HANDLE handles[] = {thread.get()};
    DWORD index = 0;
    // This wait goes on dispatching incoming COM calls. The proxy's Read is carried out in this
    // single-threaded apartment, so a plain wait would block both threads for good.
    CoWaitForMultipleHandles(0, INFINITE, 1, handles, &index);
    Check(read.result == S_OK && read.bytes == Bytes{0xEF, 0xBB, 0xBF, 'l', 'a', 't', 'e'},
          "Read through a proxy from a thread of the multithreaded apartment", read.result);
}

int Run(int argc, wchar_t** argv)
{
    const std::wstring folder = argv[1];
    const wchar_t* activate = nullptr;
    bool marshal = false;
    bool unregistered = false;
    for (int i = 2; i < argc; ++i) {
        // --activate takes the next argument and skips it. As the last argument it matches nothing
        // and is ignored, as is any unknown switch.
        if (std::wcscmp(argv[i], L"--activate") == 0 && i + 1 < argc) activate = argv[++i];
        else if (std::wcscmp(argv[i], L"--marshal") == 0) marshal = true;
        else if (std::wcscmp(argv[i], L"--unregistered") == 0) unregistered = true;
    }
    if (unregistered) {
        // Its own process: Wine remembers a class that was not found, and
        // would not look for it again once a context is active.
        HRESULT hr = S_OK;
        Create(CLSID_BinaryFile, &hr);
        Check(hr == REGDB_E_CLASSNOTREG, "without an active context the class is not registered", hr);
        return g_failures ? 1 : 0;
    }

    // Declared before the activation, so its destructor releases the context after
    // DeactivateActCtx at the end of Run. CreateActCtxW reports failure as INVALID_HANDLE_VALUE,
    // not null, hence the InvalidHandleIsEmpty policy.
    brindlemoss::UniqueResource<HANDLE, &ReleaseActCtx, brindlemoss::InvalidHandleIsEmpty> context;
    ULONG_PTR cookie = 0;
    if (activate) {
        ACTCTXW description = {};
        description.cbSize = sizeof(description);
        description.lpSource = activate;
        context.reset(CreateActCtxW(&description));
        Check(static_cast<bool>(context), "CreateActCtxW on the assembly manifest",
              HRESULT_FROM_WIN32(GetLastError()));
        if (!context || !ActivateActCtx(context.get(), &cookie)) {
            Check(false, "ActivateActCtx", HRESULT_FROM_WIN32(GetLastError()));
            return 1;
        }
    }

    HRESULT hr = S_OK;
    ComPtr<IBinaryFile> file = Create(CLSID_BinaryFile, &hr);
    Check(hr == S_OK, "created by its class id", hr);
    for (const wchar_t* progId : {L"Brindlemoss.BinaryFile", L"Brindlemoss.BinaryFile.1"}) {
        CLSID clsid{};
        hr = CLSIDFromProgID(progId, &clsid);
        HRESULT created = hr;
        if (SUCCEEDED(hr)) Create(clsid, &created);
        Check(SUCCEEDED(hr) && created == S_OK,
              std::wcscmp(progId, L"Brindlemoss.BinaryFile") == 0 ? "created by Brindlemoss.BinaryFile"
                                                                  : "created by Brindlemoss.BinaryFile.1",
              FAILED(hr) ? hr : created);
    }
    if (file) {
        EarlyBound(file.Get(), folder);
        LateBound(file.Get(), folder);
        ErrorObject(file.Get(), folder);
        if (marshal) Marshalled(file.Get(), folder);
    }
    file.Reset();
    if (cookie) DeactivateActCtx(0, cookie);
    return g_failures ? 1 : 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::printf("usage: sxs_client <scratch folder> [--activate <assembly manifest>] [--marshal] [--unregistered]\n");
        // 2 and 3 keep a wrong command line and a failed COM start apart from 1, a failed check.
        return 2;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
    // Run's locals, and with them its interface pointers, are gone before CoUninitialize.
    const int result = Run(argc, argv);
    CoUninitialize();
    return result;
}
