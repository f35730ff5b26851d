#include "path_segments.h"

#include <cwctype>

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveName(const std::wstring& segment)
{
    return segment.size() == 2 && segment[1] == L':' && std::iswalpha(segment[0]);
}

bool EqualsIgnoringCase(const std::wstring& segment, const wchar_t* word)
{
    std::size_t i = 0;
    for (; i < segment.size() && word[i]; ++i) {
        if (std::towupper(segment[i]) != std::towupper(word[i])) return false;
    }
    // Both must end together: "UN" and "UNCX" agree with "UNC" as far as the loop goes, yet fail
    // here.
    return i == segment.size() && !word[i];
}

} // namespace

PathSegments SplitPathSegments(const wchar_t* chars, std::int32_t count)
{
    // Sized once: a path is cut on every call of the methods that write.
    std::int32_t separators = 0;
    for (std::int32_t i = 0; i < count; ++i) separators += IsSeparator(chars[i]);
    PathSegments segments;
    segments.reserve(static_cast<std::size_t>(separators));
    std::int32_t start = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!IsSeparator(chars[i])) continue;
        segments.emplace_back(chars + start, chars + i);
        start = i + 1;
    }
    return segments;
}

std::wstring JoinPathSegments(const PathSegments& segments, std::int32_t n)
{
    // Starts with the n separators: "C:" and "a" with n = 1 give 1 + 2 + 1 = 4, the length of
    // C:\a.
    std::size_t length = static_cast<std::size_t>(n);
    for (std::int32_t i = 0; i <= n; ++i) length += segments[i].size();
    std::wstring path;
    path.reserve(length);
    for (std::int32_t i = 0; i < n; ++i) {
        path += segments[i];
        path += L'\\';
    }
    path += segments[n];
    return path;
}

std::int32_t FirstSegmentBelowVolumeRoot(const PathSegments& segments)
{
    // Every such path starts with two separators: two empty segments.
    const auto n = static_cast<std::int32_t>(segments.size());
    if (n < 4 || !segments[0].empty() || !segments[1].empty()) return 0;

    const std::wstring& kind = segments[2];
    if (kind == L"?" || kind == L".") {
        if (IsDriveName(segments[3])) return 4;                   // \\?\X:  \\.\X:
        // The test n >= 6 must precede the reads of segments 4 and 5.
        if (kind == L"?" && EqualsIgnoringCase(segments[3], L"UNC") && n >= 6 &&
            !segments[4].empty() && !segments[5].empty())
            return 6;                                             // \\?\UNC\server\share
        return 0;
    }
    if (!kind.empty() && !segments[3].empty()) return 4;          // \\server\share
    return 0;
}

bool NamesADevice(const PathSegments& segments)
{
    if (segments.size() < 3 || !segments[0].empty() || !segments[1].empty()) return false;
    const std::wstring& kind = segments[2];
    if (kind == L".") return segments.size() == 3 || !IsDriveName(segments[3]);
    return kind == L"?" && segments.size() > 3 && EqualsIgnoringCase(segments[3], L"GLOBALROOT");
}
