// A compiled client of the registered Brindlemoss.dll: creates BinaryFile by
// its class identifier, calls WriteString, Read and Write through
// IBinaryFile, and prints what each gives, failures with their error object.
#include "Brindlemoss.h"

#include <wrl/client.h>

#include <cstdio>
#include <string>

using Microsoft::WRL::ComPtr;

namespace {

// Owns one BSTR for its scope; copying is deleted because two owners would free the same string
// twice. A temporary such as Bstr(textFile).get() lives until the full expression ends, so its
// pointer stays valid throughout the call that receives it.
class Bstr {
public:
    explicit Bstr(const std::wstring& text) : value_(SysAllocStringLen(text.data(), UINT(text.size()))) {}
    ~Bstr() { SysFreeString(value_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return value_; }

private:
    BSTR value_;
};

std::string Utf8(const wchar_t* text, int length)
{
    // WideCharToMultiByte rejects a length of 0, so an empty or null string is answered here.
    if (!text || length == 0) return {};
    // The first call only measures and the second fills. With an explicit length no terminator is
    // counted: the four UTF-16 units of A, the euro sign and the grinning face give 1 + 3 + 4 = 8
    // bytes.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string result(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, result.data(), size, nullptr, nullptr);
    return result;
}

std::string Utf8(const std::wstring& text) { return Utf8(text.data(), int(text.size())); }

// The code points too, for a console that cannot show the characters.
std::string CodePoints(const wchar_t* text, UINT length)
{
    std::string result;
    for (UINT i = 0; i < length; ++i) {
        char point[16];
        // Works on UTF-16 units, so a character above U+FFFF shows as its two surrogates: U+1F600
        // prints as U+D83D U+DE00.
        std::snprintf(point, sizeof point, "%sU+%04X", i ? " " : "", unsigned(text[i]));
        result += point;
    }
    return result;
}

// The error object goes with the failure only if the object says it
// publishes them for this interface.
void PrintFailure(IBinaryFile* file, const char* call, HRESULT hr)
{
    std::printf("%s failed: 0x%08lX\n", call, static_cast<unsigned long>(hr));
    ComPtr<ISupportErrorInfo> support;
    ComPtr<IErrorInfo> info;
    // GetErrorInfo takes the error object off the thread, so it comes last and runs only once the
    // object has vouched for it; a second call would find nothing.
    if (FAILED(file->QueryInterface(IID_PPV_ARGS(&support))) ||
        support->InterfaceSupportsErrorInfo(__uuidof(IBinaryFile)) != S_OK || GetErrorInfo(0, &info) != S_OK) {
        std::printf("  no error object\n");
        return;
    }
    // Null to start with, so that a getter that fails leaves a value that SysStringLen and
    // SysFreeString both accept.
    BSTR source = nullptr, description = nullptr;
    info->GetSource(&source);
    info->GetDescription(&description);
    std::printf("  source:      %s\n", Utf8(source, int(SysStringLen(source))).c_str());
    std::printf("  description: %s (%s)\n", Utf8(description, int(SysStringLen(description))).c_str(),
                CodePoints(description, SysStringLen(description)).c_str());
    SysFreeString(source);
    SysFreeString(description);
}

void PrintBytes(const char* label, const VARIANT& bytes)
{
    // The type is tested first because parray is a union member that means something only for an
    // array variant.
    if (bytes.vt != (VT_ARRAY | VT_UI1) || SafeArrayGetDim(bytes.parray) != 1) {
        std::printf("%s: not a byte array (vt 0x%04X)\n", label, unsigned(bytes.vt));
        return;
    }
    // These defaults give a count of 0 if the bounds cannot be had, the same as for an empty array
    // with bounds 0 and -1.
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(bytes.parray, 1, &lower);
    SafeArrayGetUBound(bytes.parray, 1, &upper);
    const LONG count = upper - lower + 1;
    std::printf("%s: %ld bytes:", label, static_cast<long>(count));
    unsigned char* data = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(bytes.parray, reinterpret_cast<void**>(&data)))) {
        for (LONG i = 0; i < count && i < 16; ++i) std::printf(" %02X", data[i]);
        SafeArrayUnaccessData(bytes.parray);
    }
    std::printf("%s\n", count > 16 ? " ..." : "");
}

int Run()
{
    // Held inside Run so that the object is released before main calls CoUninitialize.
    ComPtr<IBinaryFile> file;
    HRESULT hr = CoCreateInstance(CLSID_BinaryFile, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&file));
    if (FAILED(hr)) {
        std::printf("CoCreateInstance(CLSID_BinaryFile) failed: 0x%08lX (is Brindlemoss.dll registered?)\n",
                    static_cast<unsigned long>(hr));
        return 1;
    }

    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    // The tick count gives separate runs separate folders; the temporary path already ends in a
    // backslash.
    const std::wstring folder = std::wstring(temp) + L"brindlemoss-client\\" + std::to_wstring(GetTickCount()) + L"\\";
    const std::wstring textFile = folder + L"text.txt";
    const std::wstring copyFile = folder + L"copy\\text.txt";
    std::printf("Folder: %s\n", Utf8(folder).c_str());

    Bstr text(L"A\u20AC\U0001F600");
    hr = file->WriteString(Bstr(textFile).get(), text.get(), UTIL_ENCODE_TYPE_UTF16BE);
    if (FAILED(hr)) {
        PrintFailure(file.Get(), "WriteString", hr);
        return 1;
    }
    std::printf("WriteString(\"%s\", UTF-16BE): done\n", Utf8(text.get(), int(SysStringLen(text.get()))).c_str());

    VARIANT bytes;
    VariantInit(&bytes);
    hr = file->Read(Bstr(textFile).get(), &bytes);
    if (FAILED(hr)) {
        PrintFailure(file.Get(), "Read", hr);
        return 1;
    }
    PrintBytes("Read", bytes);

    hr = file->Write(Bstr(copyFile).get(), bytes);
    // Write received a shallow copy of the variant and only read the array, so it is still owned
    // here. Clearing before the test frees it on the failure path too.
    VariantClear(&bytes);
    if (FAILED(hr)) {
        PrintFailure(file.Get(), "Write", hr);
        return 1;
    }
    std::printf("Write(\"%s\"): done, its new folder made on the way\n", Utf8(copyFile).c_str());

    std::printf("\nRead of a file that does not exist:\n");
    VARIANT none;
    VariantInit(&none);
    hr = file->Read(Bstr(folder + L"missing.bin").get(), &none);
    if (hr != BF_E_OPENFILE) {
        std::printf("unexpected: 0x%08lX\n", static_cast<unsigned long>(hr));
        VariantClear(&none);
        return 1;
    }
    // Nothing to clear on this path: Read set the variant to VT_EMPTY before it failed.
    PrintFailure(file.Get(), "Read", hr);

    std::printf("\nWrite of a string instead of a byte array:\n");
    VARIANT notBytes;
    notBytes.vt = VT_BSTR;
    notBytes.bstrVal = SysAllocString(L"not a byte array");
    // Write refuses the type before it touches the disk, so no refused.bin appears. E_INVALIDARG
    // comes without an error object, which is why PrintFailure is not used.
    hr = file->Write(Bstr(folder + L"refused.bin").get(), notBytes);
    VariantClear(&notBytes);
    std::printf("Write failed: 0x%08lX%s\n", static_cast<unsigned long>(hr), hr == E_INVALIDARG ? " (E_INVALIDARG)" : "");
    return hr == E_INVALIDARG ? 0 : 1;
}

} // namespace

int main()
{
    // The messages are printed in UTF-8.
    SetConsoleOutputCP(CP_UTF8);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    const int status = Run();
    CoUninitialize();
    return status;
}
