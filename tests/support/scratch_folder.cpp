#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

void RemoveTree(const std::wstring& path)
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring child = path + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
}

void AppendTree(const std::wstring& root, const std::wstring& relative, std::wostringstream& out)
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((root + relative + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring child = relative + L"\\" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out << child << L"\\\n";
            AppendTree(root, child, out);
        } else {
            const Bytes bytes = ReadFileBytes(root + child);
            const std::string hex = Hex(bytes);
            out << child << L" = " << std::wstring(hex.begin(), hex.end()) << L"\n";
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}

} // namespace

ScratchFolder::ScratchFolder()
{
    static std::atomic<unsigned> serial{0};
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::wostringstream name;
    name << temp << L"bf-" << GetCurrentProcessId() << L"-" << serial++;
    if (test) name << L"-" << std::wstring(test->name(), test->name() + std::strlen(test->name()));
    path_ = name.str();
    for (auto& c : path_) {
        if (c == L'/') c = L'_';
    }
    RemoveTree(path_);
    if (!CreateDirectoryW(path_.c_str(), nullptr)) ADD_FAILURE() << "cannot make the scratch folder";
}

ScratchFolder::~ScratchFolder() { RemoveTree(path_); }

std::wstring ScratchFolder::Snapshot() const
{
    std::wostringstream out;
    AppendTree(path_, L"", out);
    return out.str();
}

bool FileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

Bytes ReadFileBytes(const std::wstring& path)
{
    Bytes bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    std::uint8_t chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    CloseHandle(file);
    return bytes;
}

void WriteFileBytes(const std::wstring& path, const Bytes& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, bytes.size());
}

brindlemoss::UniqueBstr MakeBstr(const std::wstring& text)
{
    return brindlemoss::UniqueBstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}

brindlemoss::UniqueBstr MakeBstrBytes(const void* bytes, UINT byteLength)
{
    return brindlemoss::UniqueBstr(SysAllocStringByteLen(static_cast<const char*>(bytes), byteLength));
}

ByteArrayVariant::ByteArrayVariant(const Bytes& bytes, LONG lowerBound)
{
    VariantInit(&value);
    SAFEARRAYBOUND bound{static_cast<ULONG>(bytes.size()), lowerBound};
    SAFEARRAY* array = SafeArrayCreate(VT_UI1, 1, &bound);
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    SafeArrayUnaccessData(array);
    value.vt = VT_ARRAY | VT_UI1;
    value.parray = array;
}

ByteArrayVariant::~ByteArrayVariant() { VariantClear(&value); }

Bytes BytesOf(const VARIANT& value)
{
    Bytes bytes;
    if (value.vt != (VT_ARRAY | VT_UI1) || !value.parray) return bytes;
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(value.parray, 1, &lower);
    SafeArrayGetUBound(value.parray, 1, &upper);
    void* data = nullptr;
    SafeArrayAccessData(value.parray, &data);
    const auto* begin = static_cast<const std::uint8_t*>(data);
    bytes.assign(begin, begin + (upper - lower + 1));
    SafeArrayUnaccessData(value.parray);
    return bytes;
}

std::string Hex(const Bytes& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}
