// The six encodings of WriteString and the byte-order mark of each, as the
// tests expect them in a file, and the bytes of texts in them.
#pragma once

#include "Brindlemoss.h"
#include "scratch_folder.h"

#include <string>

inline constexpr UTIL_ENCODE_TYPE kAllEncodings[] = {
    UTIL_ENCODE_TYPE_DEFAULT_LOCALE, UTIL_ENCODE_TYPE_UTF8,    UTIL_ENCODE_TYPE_UTF16LE,
    UTIL_ENCODE_TYPE_UTF16BE,        UTIL_ENCODE_TYPE_UTF32LE, UTIL_ENCODE_TYPE_UTF32BE,
};

inline Bytes MarkOf(UTIL_ENCODE_TYPE type)
{
    switch (type) {
    case UTIL_ENCODE_TYPE_UTF8: return {0xEF, 0xBB, 0xBF};
    case UTIL_ENCODE_TYPE_UTF16LE: return {0xFF, 0xFE};
    case UTIL_ENCODE_TYPE_UTF16BE: return {0xFE, 0xFF};
    case UTIL_ENCODE_TYPE_UTF32LE: return {0xFF, 0xFE, 0x00, 0x00};
    case UTIL_ENCODE_TYPE_UTF32BE: return {0x00, 0x00, 0xFE, 0xFF};
    default: return {};
    }
}

inline Bytes Concat(Bytes head, const Bytes& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The code units of the text as they are, without a mark.
inline Bytes Utf16(const std::wstring& text, bool bigEndian)
{
    Bytes bytes;
    for (const wchar_t unit : text) {
        const auto low = static_cast<std::uint8_t>(unit), high = static_cast<std::uint8_t>(unit >> 8);
        bytes.push_back(bigEndian ? high : low);
        bytes.push_back(bigEndian ? low : high);
    }
    return bytes;
}
