// The six encoders of WriteString. Each encodes the whole text into one
// buffer of its own and writes it to the open file in one transfer.
#pragma once

#include "Brindlemoss.h"

#include <cstddef>
#include <cstdint>

enum class EncodeOutcome {
    kWritten,     // the whole encoded text reached the file
    kNotWritten,  // the text could not be encoded, or fewer bytes were written
    kOutOfMemory, // the buffer could not be allocated; nothing was written
};

EncodeOutcome WriteTextLocale(HANDLE file, BSTR text) noexcept;  // CP_ACP
EncodeOutcome WriteTextUtf8(HANDLE file, BSTR text) noexcept;    // CP_UTF8
EncodeOutcome WriteTextUtf16LE(HANDLE file, BSTR text) noexcept; // units unchanged
EncodeOutcome WriteTextUtf16BE(HANDLE file, BSTR text) noexcept;
EncodeOutcome WriteTextUtf32LE(HANDLE file, BSTR text) noexcept; // fails on a lone surrogate
EncodeOutcome WriteTextUtf32BE(HANDLE file, BSTR text) noexcept;

using TextEncoder = EncodeOutcome (*)(HANDLE, BSTR) noexcept;

struct ByteOrderMark {
    unsigned char bytes[4];
    std::size_t length; // 0: the encoding has no mark
};

// What WriteString needs of an encoding: the mark written first, the
// encoder of the text behind it, and the bytes that the encoder's buffer
// holds for each code unit (0: the converter reports the size, as an int).
struct TextEncoding {
    ByteOrderMark mark;
    TextEncoder encoder;
    std::size_t bytesPerUnit;
};

// The encoding of `type`; null for a value outside 0 to 5. A caller may
// pass any 32-bit value where the interface says UTIL_ENCODE_TYPE, and
// most of those are no value of the enumeration: reading one as such is
// undefined, so the value is taken as the number it is.
const TextEncoding* FindEncoding(std::int32_t type) noexcept;

// The number that a caller passed as `type`, read without reading it as an
// enumeration.
std::int32_t NumberOf(const UTIL_ENCODE_TYPE& type) noexcept;

// True when the encoder's buffer for `text` has a size that a signed 32-bit
// count holds: at most 1,073,741,823 units for UTF-16 and 536,870,911 for
// UTF-32. The encoders rely on it: their arithmetic cannot wrap then, on
// 32-bit builds either.
bool EncodedSizeFits(const TextEncoding& encoding, BSTR text) noexcept;
