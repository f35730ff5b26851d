// Writes a text in each of the six encodings and a byte file into a new
// nested folder, reads every file back, and shows one failure.
#include "binary_file_instance.h"
#include "resource_owners.h"

#include <cstdio>
#include <string>

using brindlemoss::UniqueBstr;
using Microsoft::WRL::ComPtr;

namespace {

UniqueBstr Bstr(const std::wstring& text) { return UniqueBstr(SysAllocStringLen(text.data(), UINT(text.size()))); }

void ShowFile(IBinaryFile* file, const std::wstring& name, const char* label)
{
    // Needs no VariantInit: Read treats it as output and sets vt without looking at the old value,
    // and the failure path below does not clear it.
    VARIANT contents;
    const HRESULT hr = file->Read(Bstr(name).get(), &contents);
    if (FAILED(hr)) {
        std::printf("  %-16s Read failed: 0x%08lX\n", label, static_cast<unsigned long>(hr));
        return;
    }
    LONG upper = -1;
    SafeArrayGetUBound(contents.parray, 1, &upper);
    // Read gives arrays with lower bound 0, so the size is upper + 1: 255 means 256 bytes, and -1
    // means an empty file.
    const long size = upper + 1;
    void* data = nullptr;
    SafeArrayAccessData(contents.parray, &data);
    std::printf("  %-16s %3ld bytes:", label, size);
    for (long i = 0; i < size && i < 16; ++i) std::printf(" %02X", static_cast<const unsigned char*>(data)[i]);
    std::printf("%s\n", size > 16 ? " ..." : "");
    // The lock must go before VariantClear, which cannot destroy a locked array and would leave it
    // allocated.
    SafeArrayUnaccessData(contents.parray);
    VariantClear(&contents);
}

void ShowErrorObject()
{
    ComPtr<IErrorInfo> info;
    // Having no error object is S_FALSE, a success code, so the test is against S_OK and not
    // FAILED.
    if (GetErrorInfo(0, &info) != S_OK) return;
    BSTR source = nullptr, description = nullptr;
    info->GetSource(&source);
    info->GetDescription(&description);
    // The owners take the strings over only after the getters have filled the raw pointers, and
    // free them on return.
    UniqueBstr sourceOwner(source), descriptionOwner(description);
    char utf8[256] = {};
    // One byte less than the buffer is offered, so the zero in the last byte still ends the
    // string.
    WideCharToMultiByte(CP_UTF8, 0, description, -1, utf8, sizeof utf8 - 1, nullptr, nullptr);
    std::printf("  source: %ls\n  message: %s\n", source, utf8);
}

} // namespace

int main()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        // The enclosing block releases this pointer before CoUninitialize runs.
        ComPtr<IBinaryFile> file = MakeBinaryFile();
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        const std::wstring folder = std::wstring(temp) + L"brindlemoss-demo\\" + std::to_wstring(GetTickCount()) +
                                    L"\\nested\\folder\\";
        std::printf("Folder: %ls\n\nText \"A\\u20AC\\U0001F600\" (A, euro sign, grinning face) in six encodings:\n",
                    folder.c_str());

        const struct {
            UTIL_ENCODE_TYPE type;
            const char* label;
        } encodings[] = {
            {UTIL_ENCODE_TYPE_DEFAULT_LOCALE, "ANSI code page"}, {UTIL_ENCODE_TYPE_UTF8, "UTF-8"},
            {UTIL_ENCODE_TYPE_UTF16LE, "UTF-16LE"},             {UTIL_ENCODE_TYPE_UTF16BE, "UTF-16BE"},
            {UTIL_ENCODE_TYPE_UTF32LE, "UTF-32LE"},             {UTIL_ENCODE_TYPE_UTF32BE, "UTF-32BE"},
        };
        UniqueBstr text = Bstr(L"A\u20AC\U0001F600");
        for (const auto& encoding : encodings) {
            // The numeric value of the encoding keeps the six file names apart.
            const std::wstring name = folder + L"text-" + std::to_wstring(encoding.type) + L".txt";
            const HRESULT hr = file->WriteString(Bstr(name).get(), text.get(), encoding.type);
            // A failure does not end the loop: ShowFile still tries the file and reports its own
            // result, and the next encoding follows.
            if (FAILED(hr)) std::printf("  %-16s WriteString failed: 0x%08lX\n", encoding.label, (unsigned long)hr);
            ShowFile(file.Get(), name, encoding.label);
        }

        std::printf("\nA byte file, written and read back:\n");
        SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 256);
        void* data = nullptr;
        SafeArrayAccessData(bytes, &data);
        // Descending values, so the dump of the first 16 bytes reads FF FE FD and so on down to
        // F0.
        for (int i = 0; i < 256; ++i) static_cast<unsigned char*>(data)[i] = static_cast<unsigned char>(255 - i);
        SafeArrayUnaccessData(bytes);
        VARIANT array;
        array.vt = VT_ARRAY | VT_UI1;
        // The variant takes over the array, so the VariantClear below frees it; Write only copies
        // the bytes out.
        array.parray = bytes;
        const std::wstring byteFile = folder + L"bytes.bin";
        const HRESULT written = file->Write(Bstr(byteFile).get(), array);
        std::printf("  Write: 0x%08lX\n", static_cast<unsigned long>(written));
        ShowFile(file.Get(), byteFile, "bytes.bin");
        VariantClear(&array);

        std::printf("\nA failure: Read of a file that does not exist:\n");
        VARIANT none;
        // On failure Read publishes its error object as its last step, so ShowErrorObject must
        // follow on this thread before another COM call can replace it. The variant is VT_EMPTY by
        // then and needs no clearing.
        const HRESULT missing = file->Read(Bstr(folder + L"missing.bin").get(), &none);
        std::printf("  result: 0x%08lX\n", static_cast<unsigned long>(missing));
        ShowErrorObject();
    }
    CoUninitialize();
    return 0;
}
