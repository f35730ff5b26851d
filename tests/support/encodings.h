// The six encodings of WriteString and the byte-order mark of each, as the
// tests expect them in a file.
#pragma once

#include "Brindlemoss.h"
#include "scratch_folder.h"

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
