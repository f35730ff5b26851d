// The six encoders of WriteString. Each encodes the whole text, behind the
// encoding's byte-order mark, into one buffer of its own; nothing touches
// the file system until the text is known to be encodable, so a text that
// cannot be written leaves an existing file as it was.
#pragma once

#include "Brindlemoss.h"
#include "byte_buffer.h"

#include <cstddef>
#include <cstdint>

enum class EncodeOutcome {
    kEncoded,       // the buffer holds the mark and the whole text
    kNotEncodable,  // the text cannot be encoded (a lone surrogate, a refusing converter)
    kTooLarge,      // the encoding would hold 2^31 bytes or more
    kOutOfMemory,   // the buffer could not be allocated
};

// The bytes that one transfer writes to the file: the mark, then the text.
struct EncodedText {
    ByteBuffer bytes;
    std::size_t size = 0;
};

// Each puts the encoded text at `markLength` bytes into a buffer of its own
// making, leaving the first `markLength` bytes for the mark.
using TextEncoder = EncodeOutcome (*)(BSTR text, std::size_t markLength, EncodedText& out) noexcept;

EncodeOutcome EncodeTextLocale(BSTR text, std::size_t markLength, EncodedText& out) noexcept;  // CP_ACP
EncodeOutcome EncodeTextUtf8(BSTR text, std::size_t markLength, EncodedText& out) noexcept;    // CP_UTF8
EncodeOutcome EncodeTextUtf16LE(BSTR text, std::size_t markLength, EncodedText& out) noexcept; // units unchanged
EncodeOutcome EncodeTextUtf16BE(BSTR text, std::size_t markLength, EncodedText& out) noexcept;
EncodeOutcome EncodeTextUtf32LE(BSTR text, std::size_t markLength, EncodedText& out) noexcept; // refuses a lone surrogate
EncodeOutcome EncodeTextUtf32BE(BSTR text, std::size_t markLength, EncodedText& out) noexcept;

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

// The mark of `encoding` followed by the encoded `text` (a null or empty
// text gives the mark alone). Sizes are checked in the unit each encoder
// builds in: the UTF-16 encoders take at most 1,073,741,823 code units and
// the UTF-32 ones 536,870,911 (their buffers' sizes stay below 2^31 bytes),
// and the converter's result, mark included, must stay below 2^31 bytes.
EncodeOutcome EncodeWithMark(const TextEncoding& encoding, BSTR text, EncodedText& out) noexcept;
