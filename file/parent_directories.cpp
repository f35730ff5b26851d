#include "binary_file.h"

#include "file_transfers.h"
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

// What the directories above a file come to before the file system is
// asked about any of them.
struct ParentLevels {
    enum Kind { kRefused, kNoneToMake, kToTest } kind = kRefused;
    PathSegments segments;
    std::int32_t first = 0;
};

// What the open of a file below `segments` asks of them.
ParentLevels::Kind KindOf(const wchar_t* filename, bool literal, const PathSegments& segments, std::int32_t first)
{
    // A device, a pipe or a DOS device name (NUL, CON) has no directory
    // above it to make: the open alone tells whether it can be written.
    if (NamesADevice(segments)) return ParentLevels::kNoneToMake;
    if (first == static_cast<std::int32_t>(segments.size())) return ParentLevels::kNoneToMake;
    // A full path that starts with a separator but names no volume root
    // known here (\\server\x, \\?\Volume{...}\x) begins with the empty
    // name, which never exists and cannot be made: nothing below it is
    // made either, whatever a test of a deeper level would find.
    if (first == 0 && segments[0].empty()) return ParentLevels::kRefused;
    if (literal && !NamesOnlyPlainDirectories(filename, segments, first)) return ParentLevels::kRefused;
    return ParentLevels::kToTest;
}

// Resolves `filename` and cuts its full path into the levels above the
// file, without a call to the file system: a name that cannot be resolved,
// is too long or names no level that could be made is refused here.
ParentLevels ResolveParentLevels(const wchar_t* filename)
{
    ParentLevels levels;
    const bool literal = IsLiteralName(filename);
    wchar_t fullPath[kFullPathCapacity] = {};
    const DWORD length = FullPathOf(filename, literal, fullPath);
    if (length == 0) return levels;
    fullPath[length] = L'\0';

    levels.segments = SplitPathSegments(fullPath, static_cast<std::int32_t>(length));
    const PathSegments& segments = levels.segments;
    levels.first = FirstSegmentBelowVolumeRoot(segments);
    levels.kind = KindOf(filename, literal, segments, levels.first);
    return levels;
}

// Tests the levels from the file's parent upwards and makes every one
// below the nearest that exists; false when one cannot be made.
bool MakeMissingLevels(const ParentLevels& levels)
{
    const PathSegments& segments = levels.segments;
    const auto count = static_cast<std::int32_t>(segments.size());
    // Each existence test costs a trip through the file system, and the
    // parent mostly exists: testing from it upwards costs one test then,
    // and one more for each missing level otherwise. A missing directory
    // has nothing below it, so every level under the nearest existing one
    // is to be made.
    std::int32_t missing = count;
    while (missing > levels.first && !Exists(JoinPathSegments(segments, missing - 1))) --missing;
    for (std::int32_t i = missing; i < count; ++i) {
        if (!CreateDirectoryIfStillMissing(JoinPathSegments(segments, i))) return false;
    }
    return true;
}

} // namespace

bool CBinaryFile::CreateParentDirectories(const wchar_t* filename) noexcept
{
    try {
        const ParentLevels levels = ResolveParentLevels(filename);
        if (levels.kind == ParentLevels::kRefused) return false;
        return levels.kind == ParentLevels::kNoneToMake || MakeMissingLevels(levels);
    } catch (...) {
        return false;
    }
}

WriteTargetOutcome CBinaryFile::OpenWriteTarget(const wchar_t* filename, UniqueFileHandle& file) noexcept
{
    try {
        const ParentLevels levels = ResolveParentLevels(filename);
        if (levels.kind == ParentLevels::kRefused) return WriteTargetOutcome::kFoldersNotMade;
        // The file's folder mostly exists, and an open in it needs no test
        // of it first. An open that fails for any reason is followed by what
        // its folder would have asked first (the test from the parent
        // upwards, the making of what is missing) and by the open again:
        // the outcome is the one of making the folders first in every case,
        // and only a failed open pays for the tests.
        file = OpenForWriting(filename);
        if (file) return WriteTargetOutcome::kOpened;
        if (levels.kind == ParentLevels::kToTest) {
            if (!MakeMissingLevels(levels)) return WriteTargetOutcome::kFoldersNotMade;
            file = OpenForWriting(filename);
        }
        return file ? WriteTargetOutcome::kOpened : WriteTargetOutcome::kNotOpened;
    } catch (...) {
        return WriteTargetOutcome::kFoldersNotMade;
    }
}
