// Cutting a full path into its directory segments and joining them again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using PathSegments = std::vector<std::wstring>;

// One segment for each separator ('\\' or '/') among the first `count`
// characters: the characters since the previous separator, empty ones kept.
// What follows the last separator (the file's own name) is dropped.
PathSegments SplitPathSegments(const wchar_t* chars, std::int32_t count);

// Segments 0 to n joined with one back-slash each; n must be below the
// number of segments.
std::wstring JoinPathSegments(const PathSegments& segments, std::int32_t n);

// The index of the first segment below the volume root of a network or
// device path (\\server\share\, \\?\X:\, \\?\UNC\server\share\, \\.\X:\),
// whose root is taken as existing; 0 for every other path.
std::int32_t FirstSegmentBelowVolumeRoot(const PathSegments& segments);

// True for a full path in the device namespace, where the name after the
// prefix is a device's, not a directory's: \\.\NAME\... (but \\.\X:\, a
// drive) and \\?\GLOBALROOT\...; DOS device names (NUL, CON, COM1) resolve
// to \\.\NAME. Nothing above such a name is made.
bool NamesADevice(const PathSegments& segments);
