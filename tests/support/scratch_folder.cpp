/*
 * Gives each test a folder of its own on disk, with helpers to fill it, read it and compare its
 * content, and makers of the strings and arrays that tests pass to COM. ScratchFolder creates the
 * folder and removes it with everything in it; Snapshot turns the tree into text. Removal and
 * snapshot share one directory walk, ForEachEntry. Most helpers report trouble as test failures,
 * but ReadFileBytes and BytesOf answer with an empty result.
 */
#include "scratch_folder.h"

#include "safe_array_access.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <sstream>

using brindlemoss::UniqueFileHandle;

namespace {

// Search handles need FindClose, not CloseHandle.
void CloseFind(HANDLE find) noexcept { FindClose(find); }
using UniqueFindHandle = brindlemoss::UniqueResource<HANDLE, &CloseFind, brindlemoss::InvalidHandleIsEmpty>;

// Calls `visit` with each entry of the folder but "." and "..".
void ForEachEntry(const std::wstring& folder, const std::function<void(const WIN32_FIND_DATAW&)>& visit)
{
    WIN32_FIND_DATAW entry;
    const UniqueFindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &entry));
    // A folder that does not exist has no entries, which lets RemoveTree run on a path that was
    // never made.
    if (!find) return;
    // FindFirstFileW has already delivered the first entry, so the visit comes before the next
    // fetch.
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") visit(entry);
    } while (FindNextFileW(find.get(), &entry));
}

bool IsFolder(const WIN32_FIND_DATAW& entry) { return entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY; }

void RemoveTree(const std::wstring& path)
{
    ForEachEntry(path, [&](const WIN32_FIND_DATAW& entry) {
        const std::wstring child = path + L"\\" + entry.cFileName;
        if (IsFolder(entry)) {
            RemoveTree(child);
        } else {
            // DeleteFileW refuses read-only files, which a test may have left.
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(child.c_str());
        }
    });
    // Only an empty folder can be removed, hence the children first.
    RemoveDirectoryW(path.c_str());
}

// `relative` is empty or starts with a backslash. A folder gives "\sub\" and a file gives "\sub\a
// = 01 FF", so a changed byte changes the text.
void AppendTree(const std::wstring& root, const std::wstring& relative, std::wostringstream& out)
{
    ForEachEntry(root + relative, [&](const WIN32_FIND_DATAW& entry) {
        const std::wstring child = relative + L"\\" + entry.cFileName;
        if (IsFolder(entry)) {
            out << child << L"\\\n";
            AppendTree(root, child, out);
        } else {
            const std::string hex = Hex(ReadFileBytes(root + child));
            out << child << L" = " << std::wstring(hex.begin(), hex.end()) << L"\n";
        }
    });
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
    // There is no current test when the object is made outside one, and the name then ends at the
    // serial number.
    if (test) name << L"-" << std::wstring(test->name(), test->name() + std::strlen(test->name()));
    path_ = name.str();
    for (auto& c : path_) {
        // Parameterized tests have a slash in their names, which would act as a path separator:
        // "Reads/0" becomes "Reads_0".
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
    // A missing path answers with all bits set, the directory bit among them, so that value has to
    // be ruled out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

Bytes ReadFileBytes(const std::wstring& path)
{
    Bytes bytes;
    // Sharing for writing lets a file be read while another handle still has it open for writing.
    const UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
    if (!file) return bytes;
    std::uint8_t chunk[65536];
    DWORD got = 0;
    // Success with zero bytes marks the end of the file.
    while (ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

void WriteFileBytes(const std::wstring& path, const Bytes& bytes)
{
    const UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    // Leaves only this function; the calling test runs on, marked as failed.
    ASSERT_TRUE(file);
    DWORD written = 0;
    WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ASSERT_EQ(written, bytes.size());
}

void CreateFolders(const std::wstring& folder)
{
    // Those that exist already refuse; the last one tells.
    for (std::size_t at = folder.find(L'\\'); at != std::wstring::npos; at = folder.find(L'\\', at + 1)) {
        // For "C:\a\b" this tries "C:" and "C:\a"; the call after the loop makes the full path.
        CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    }
    CreateDirectoryW(folder.c_str(), nullptr);
    EXPECT_TRUE(DirectoryExists(folder)) << "cannot make a folder of the fixture";
}

// Pads `base` to exactly `length` characters with runs of at most 201 fill characters, ending in
// "\x". From 10 characters to 300: one round adds 201, giving 211, then 87 fill characters and
// "\x" make 300. `base` must be at least two characters shorter than `length`.
std::wstring NameOfLength(const std::wstring& base, std::size_t length, wchar_t fill)
{
    std::wstring name = base;
    while (length - name.size() > 2 + 201) name += std::wstring(200, fill) + L"\\";
    name += std::wstring(length - name.size() - 2, fill) + L"\\x";
    return name;
}

std::wstring MissingDrive()
{
    const DWORD drives = GetLogicalDrives();
    for (wchar_t letter = L'Q'; letter <= L'Y'; ++letter) {
        // Bit 0 stands for A, so Q is bit 16. If all nine letters are taken, the result is empty.
        if (!(drives & (1u << (letter - L'A')))) return std::wstring(1, letter) + L":";
    }
    return L"";
}

CurrentDirectory::CurrentDirectory(const std::wstring& path)
{
    GetCurrentDirectoryW(MAX_PATH, saved_);
    entered_ = SetCurrentDirectoryW(path.c_str()) != FALSE;
}

// The current directory belongs to the whole process, and Windows does not remove a folder while
// it is current, so this must run before the ScratchFolder entered is destroyed.
CurrentDirectory::~CurrentDirectory() { SetCurrentDirectoryW(saved_); }

brindlemoss::UniqueBstr MakeBstr(const std::wstring& text)
{
    // The explicit length keeps embedded nulls.
    return brindlemoss::UniqueBstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}

brindlemoss::UniqueBstr MakeBstrBytes(const void* bytes, UINT byteLength)
{
    // Counts bytes, so an odd length is possible, and nothing is converted.
    return brindlemoss::UniqueBstr(SysAllocStringByteLen(static_cast<const char*>(bytes), byteLength));
}

ByteArrayVariant::ByteArrayVariant(const Bytes& bytes, LONG lowerBound)
{
    SAFEARRAYBOUND bound{static_cast<ULONG>(bytes.size()), lowerBound};
    brindlemoss::UniqueSafeArray array(SafeArrayCreate(VT_UI1, 1, &bound));
    {
        const brindlemoss::SafeArrayDataAccess access(array.get());
        // An empty vector may have a null data pointer, which memcpy must not be given.
        if (!bytes.empty() && access.Locked()) std::memcpy(access.Data(), bytes.data(), bytes.size());
    }
    value.vt = VT_ARRAY | VT_UI1;
    // From here on the variant owns the array.
    value.parray = array.release();
}

BareDescriptor::BareDescriptor(USHORT dimensions, ULONG elements, LONG lowerBound)
{
    // Only the descriptor is allocated, with no element data, so `elements` can be any number
    // without costing memory. Zero dimensions still allocates one, and the true count is written
    // last, after the loop has used the allocated one.
    SafeArrayAllocDescriptor(dimensions ? dimensions : 1, &array);
    array->cbElements = 1;
    for (USHORT i = 0; i < array->cDims; ++i) array->rgsabound[i] = {elements, lowerBound};
    array->cDims = dimensions;
}

BareDescriptor::~BareDescriptor()
{
    // The constructor may have left zero here; the descriptor is given back with a nonzero count.
    array->cDims = 1;
    SafeArrayDestroyDescriptor(array);
}

Bytes BytesOf(const VARIANT& value)
{
    Bytes bytes;
    if (value.vt != (VT_ARRAY | VT_UI1) || !value.parray) return bytes;
    // These defaults describe an empty array, should a bound not be had: -1 - 0 + 1 is 0. Bounds 5
    // to 7 give 3.
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(value.parray, 1, &lower);
    SafeArrayGetUBound(value.parray, 1, &upper);
    const brindlemoss::SafeArrayDataAccess access(value.parray);
    if (!access.Locked()) return bytes;
    const auto* begin = static_cast<const std::uint8_t*>(access.Data());
    // In 32 bits with wrap-around, as the bounds of a hand-made array may be.
    const std::uint32_t count = static_cast<std::uint32_t>(upper) - static_cast<std::uint32_t>(lower) + 1u;
    bytes.assign(begin, begin + count);
    return bytes;
}

std::string Hex(const Bytes& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ' ';
        // High half first: 10 and 255 give "0A FF".
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}
