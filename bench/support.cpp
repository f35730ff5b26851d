/*
 * Holds what the sections share: checks that throw, test bytes and files, comparisons, the
 * creation of the object and the scratch folder. A failed check leaves as an exception, so owners
 * such as ScratchFolder clean up while the stack unwinds. Bytes go out through WriteWholeFile, and
 * files are compared by reading both into arrays.
 */
#include "support.h"

#include "floors.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace bench {

void Require(bool condition, const std::string& what)
{
    if (!condition) throw Failure(what);
}

// Chosen by the argument's type: an HRESULT comes here, a bool goes to the overload above. Success
// codes other than S_OK pass too.
void Require(HRESULT hr, const std::string& what)
{
    if (FAILED(hr)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
        throw Failure(what + " failed: " + code);
    }
}

UniqueBstr Bstr(const std::wstring& text)
{
    // The length is passed along, so a null character inside the text does not cut it short.
    UniqueBstr owned(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
    if (!owned) throw std::bad_alloc();
    return owned;
}

std::string SizeLabel(std::size_t size)
{
    // Divides without a remainder: 4096 gives 4 KiB, and 1.5 MiB would show as 1 MiB.
    return size >= kMiB ? std::to_string(size / kMiB) + " MiB" : std::to_string(size / kKiB) + " KiB";
}

void FillPattern(std::uint8_t* bytes, std::size_t size)
{
    std::uint32_t state = 0x12345678u;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        // Takes the top byte because the low bits of such a generator repeat after short periods.
        // The fixed start makes a shorter pattern the beginning of a longer one.
        bytes[i] = static_cast<std::uint8_t>(state >> 24);
    }
}

bool WriteWholeFile(const std::wstring& path, const void* bytes, std::size_t size)
{
    const UniqueFileHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    // One WriteFile counts in 32 bits; a size beyond that would be cut by the cast, and the
    // comparison with the full size then returns false.
    return file && WriteFile(file.get(), bytes, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

void WriteFileBytes(const std::wstring& path, const void* bytes, std::size_t size)
{
    Require(WriteWholeFile(path, bytes, size), "writing a bench file");
}

bool SameBytes(SAFEARRAY* a, SAFEARRAY* b)
{
    // Compares the first dimension and takes an element for one byte, so it suits one-dimensional
    // byte arrays. A null array equals nothing, not even another null.
    if (!a || !b || a->rgsabound[0].cElements != b->rgsabound[0].cElements) return false;
    return std::memcmp(a->pvData, b->pvData, a->rgsabound[0].cElements) == 0;
}

bool SameFiles(const std::wstring& a, const std::wstring& b)
{
    const UniqueSafeArray first(ReadIntoNewArray(a.c_str()));
    const UniqueSafeArray second(ReadIntoNewArray(b.c_str()));
    return SameBytes(first.get(), second.get());
}

ComPtr<IBinaryFile> CreateObject()
{
    ComPtr<IBinaryFile> file;
    // COM must already be initialized on the calling thread.
    Require(CoCreateInstance(CLSID_BinaryFile, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&file)),
            "CoCreateInstance of Brindlemoss.BinaryFile (is the DLL registered?)");
    return file;
}

ScratchFolder::ScratchFolder(std::wstring path) : path_(std::move(path))
{
    // An existing folder will do: one that a killed run left behind.
    CreateDirectoryW(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder()
{
    for (const std::wstring& file : files_) DeleteFileW(file.c_str());
    // In reverse order of creation, so that inner folders go before outer ones: RemoveDirectoryW
    // removes a folder only when it is empty.
    for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) RemoveDirectoryW(folder->c_str());
    RemoveDirectoryW(path_.c_str());
}

std::wstring ScratchFolder::File(const std::wstring& name)
{
    std::wstring path = path_ + L"\\" + name;
    // Creates no file, just notes the path for the destructor, where deleting a file that was
    // never written or is already gone simply fails.
    files_.push_back(path);
    return path;
}

std::wstring ScratchFolder::Folder(const std::wstring& name)
{
    std::wstring path = path_ + L"\\" + name;
    // One that a killed run left behind will do.
    Require(CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS,
            "a folder of the scratch folder");
    folders_.push_back(path);
    return path;
}

} // namespace bench
