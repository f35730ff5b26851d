#include "binary_file.h"

#include "path_segments.h"

#include <cwchar>

namespace {

constexpr DWORD kFullPathCapacity = 1024;
// The resolution is told of one character less than the buffer holds.
constexpr DWORD kFullPathLimit = kFullPathCapacity - 1;

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool CreateDirectoryIfStillMissing(const std::wstring& path)
{
    if (CreateDirectoryW(path.c_str(), nullptr)) return true;
    // Another thread or process made it after it was found missing.
    return GetLastError() == ERROR_ALREADY_EXISTS;
}

// The system opens a name that starts with \\?\ as it stands: "." and ".."
// are not followed, a slash separates nothing, two separators in a row are
// not one. Its directories are therefore taken from the name itself.
bool IsLiteralName(const wchar_t* filename)
{
    return std::wcsncmp(filename, L"\\\\?\\", 4) == 0;
}

// The full path of `filename` in `fullPath`, with its length; 0 when the
// name cannot be resolved or is too long. A literal name is its own.
DWORD FullPathOf(const wchar_t* filename, bool literal, wchar_t (&fullPath)[kFullPathCapacity])
{
    if (literal) {
        const std::size_t length = std::wcslen(filename);
        if (length > kFullPathLimit - 1) return 0;
        std::wmemcpy(fullPath, filename, length);
        return static_cast<DWORD>(length);
    }
    wchar_t* filePart = nullptr;
    const DWORD length = GetFullPathNameW(filename, kFullPathLimit, fullPath, &filePart);
    return length > kFullPathLimit ? 0 : length;
}

// A literal name with a slash anywhere, or whose directories include ".",
// ".." or an empty name, names nothing that the system can make or open:
// the walk refuses it before it makes anything.
bool NamesOnlyPlainDirectories(const wchar_t* filename, const PathSegments& segments, std::int32_t first)
{
    if (std::wcschr(filename, L'/')) return false;
    for (auto i = static_cast<std::size_t>(first); i < segments.size(); ++i) {
        const std::wstring& name = segments[i];
        if (name.empty() || name == L"." || name == L"..") return false;
    }
    return true;
}

} // namespace

bool CBinaryFile::CreateParentDirectories(const wchar_t* filename) noexcept
{
    try {
        const bool literal = IsLiteralName(filename);
        wchar_t fullPath[kFullPathCapacity] = {};
        const DWORD length = FullPathOf(filename, literal, fullPath);
        if (length == 0) return false;
        fullPath[length] = L'\0';

        const PathSegments segments = SplitPathSegments(fullPath, static_cast<std::int32_t>(length));
        // A device, a pipe or a DOS device name (NUL, CON) has no directory
        // above it to make: the open alone tells whether it can be written.
        if (NamesADevice(segments)) return true;
        const auto count = static_cast<std::int32_t>(segments.size());
        const std::int32_t first = FirstSegmentBelowVolumeRoot(segments);
        if (first == count) return true;
        // A full path that starts with a separator but names no volume root
        // known here (\\server\x, \\?\Volume{...}\x) begins with the empty
        // name, which never exists and cannot be made: nothing below it is
        // made either, whatever a test of a deeper level would find.
        if (first == 0 && segments[0].empty()) return false;
        if (literal && !NamesOnlyPlainDirectories(filename, segments, first)) return false;

        // Each existence test costs a trip through the file system, and the
        // parent mostly exists: testing from it upwards costs one test then,
        // and one more for each missing level otherwise. A missing directory
        // has nothing below it, so every level under the nearest existing
        // one is to be made.
        std::int32_t missing = count;
        while (missing > first && !Exists(JoinPathSegments(segments, missing - 1))) --missing;
        for (std::int32_t i = missing; i < count; ++i) {
            if (!CreateDirectoryIfStillMissing(JoinPathSegments(segments, i))) return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}
