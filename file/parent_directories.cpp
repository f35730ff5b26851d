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
    // Another thread or process made it since the existence test.
    return GetLastError() == ERROR_ALREADY_EXISTS;
}

} // namespace

bool CBinaryFile::CreateParentDirectories(const wchar_t* filename) noexcept
{
    try {
        wchar_t fullPath[kFullPathCapacity] = {};
        wchar_t* filePart = nullptr;
        const DWORD length = GetFullPathNameW(filename, kFullPathLimit, fullPath, &filePart);
        if (length == 0 || length > kFullPathLimit) return false;
        fullPath[length] = L'\0';

        const PathSegments segments = SplitPathSegments(fullPath, static_cast<std::int32_t>(length));
        const auto count = static_cast<std::int32_t>(segments.size());
        for (std::int32_t i = FirstSegmentBelowVolumeRoot(segments); i < count; ++i) {
            const std::wstring path = JoinPathSegments(segments, i);
            if (Exists(path)) continue;
            if (!CreateDirectoryIfStillMissing(path)) return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}
