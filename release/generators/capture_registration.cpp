// capture_registration <dll> <output>: runs the DLL's own registration with
// the classes root redirected to a scratch key of the current user, and
// writes every key and value it made there to <output> (UTF-8, one line
// each, sorted), then removes the scratch key.
//
// The installer package is generated from this record, so that the package
// writes what the DLL itself would write and the two cannot drift apart: the
// DLL's registry scripts, its identifiers and the platform's type-library
// registration all reach the package through the DLL alone. Build it for the
// DLL's architecture: registration then sees the same pointer size and type
// library platform that regsvr32 of that architecture gives it.
//
// Lines:  K<TAB>key path
//         V<TAB>key path<TAB>value name<TAB>type<TAB>data
// Key paths are relative to the classes root. The default value has an
// empty name. Strings are given as they are (no tab, carriage return or line
// feed is expected in them: one is reported as a failure); a DWORD in
// decimal; any other type in hexadecimal bytes.
#include <windows.h>
#include <ole2.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text)
{
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr,
                        nullptr);
    return result;
}

bool Printable(const std::wstring& text)
{
    return text.find_first_of(L"\t\r\n") == std::wstring::npos;
}

struct Capture {
    std::vector<std::string> lines;
    bool ok = true;
};

const char* TypeName(DWORD type)
{
    switch (type) {
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_DWORD: return "REG_DWORD";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_QWORD: return "REG_QWORD";
    default: return "REG_NONE";
    }
}

void CaptureKey(HKEY key, const std::wstring& path, Capture& capture)
{
    if (!Printable(path)) capture.ok = false;
    capture.lines.push_back("K\t" + Utf8(path));

    for (DWORD index = 0;; ++index) {
        wchar_t name[16384];
        DWORD nameLength = ARRAYSIZE(name);
        DWORD type = 0;
        DWORD size = 0;
        LONG status = RegEnumValueW(key, index, name, &nameLength, nullptr, &type, nullptr, &size);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) {
            capture.ok = false;
            break;
        }
        std::vector<BYTE> data(size + sizeof(wchar_t));
        nameLength = ARRAYSIZE(name);
        status = RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data.data(), &size);
        if (status != ERROR_SUCCESS) {
            capture.ok = false;
            break;
        }
        std::string text;
        if (type == REG_SZ || type == REG_EXPAND_SZ) {
            std::wstring value(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
            while (!value.empty() && value.back() == L'\0') value.pop_back();
            if (!Printable(value)) capture.ok = false;
            text = Utf8(value);
        } else if (type == REG_DWORD && size == sizeof(DWORD)) {
            DWORD number = 0;
            memcpy(&number, data.data(), sizeof number);
            text = std::to_string(number);
        } else {
            static const char digits[] = "0123456789abcdef";
            for (DWORD i = 0; i < size; ++i) {
                text += digits[data[i] >> 4];
                text += digits[data[i] & 15];
            }
        }
        const std::wstring valueName(name, nameLength);
        if (!Printable(valueName)) capture.ok = false;
        capture.lines.push_back("V\t" + Utf8(path) + "\t" + Utf8(valueName) + "\t" + TypeName(type) + "\t" + text);
    }

    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = ARRAYSIZE(name);
        const LONG status = RegEnumKeyExW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) {
            capture.ok = false;
            break;
        }
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &child) != ERROR_SUCCESS) {
            capture.ok = false;
            continue;
        }
        CaptureKey(child, path.empty() ? std::wstring(name) : path + L"\\" + name, capture);
        RegCloseKey(child);
    }
}

int Fail(const char* what, long code)
{
    fprintf(stderr, "capture_registration: %s failed: 0x%08lx\n", what, static_cast<unsigned long>(code));
    return 1;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: capture_registration <dll> <output>\n");
        return 2;
    }
    // A scratch key of this process alone, so that runs in one prefix
    // cannot see each other's keys.
    const std::wstring scratchPath =
        L"Software\\BrindlemossRegistrationCapture\\" + std::to_wstring(GetCurrentProcessId());
    RegDeleteTreeW(HKEY_CURRENT_USER, scratchPath.c_str());
    HKEY scratch = nullptr;
    LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, scratchPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &scratch, nullptr);
    if (status != ERROR_SUCCESS) return Fail("creating the scratch key", status);

    int result = 0;
    status = RegOverridePredefKey(HKEY_CLASSES_ROOT, scratch);
    if (status != ERROR_SUCCESS) {
        result = Fail("redirecting the classes root", status);
    } else {
        // As regsvr32 does: OLE initialised around the call.
        OleInitialize(nullptr);
        HMODULE module = LoadLibraryW(argv[1]);
        if (!module) {
            result = Fail("loading the DLL", static_cast<long>(GetLastError()));
        } else {
            using Entry = HRESULT(STDAPICALLTYPE*)();
            const auto registerServer =
                reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
            const HRESULT hr = registerServer ? registerServer() : HRESULT_FROM_WIN32(GetLastError());
            if (FAILED(hr)) result = Fail("DllRegisterServer", hr);
            FreeLibrary(module);
        }
        OleUninitialize();
        RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    }

    if (result == 0) {
        Capture capture;
        CaptureKey(scratch, L"", capture);
        if (!capture.ok) {
            result = Fail("reading back the registration (a name or value holds a tab or line end)", 0);
        } else {
            std::sort(capture.lines.begin(), capture.lines.end());
            FILE* output = _wfopen(argv[2], L"wb");
            if (!output) {
                result = Fail("creating the output", errno);
            } else {
                for (const std::string& line : capture.lines) {
                    // The scratch root itself is not part of the record.
                    if (line == "K\t") continue;
                    fprintf(output, "%s\n", line.c_str());
                }
                if (fclose(output) != 0) result = Fail("writing the output", errno);
            }
        }
    }
    RegCloseKey(scratch);
    RegDeleteTreeW(HKEY_CURRENT_USER, scratchPath.c_str());
    return result;
}
