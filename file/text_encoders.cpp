/*
 * Encodes a text for WriteString and describes each encoding in a table. WriteString looks up the
 * row by number, checks the size with EncodedSizeFits, writes the row's mark, then calls its
 * encoder on the same open handle. The locale and UTF-8 encoders let the system convert; the
 * UTF-16 and UTF-32 ones build the bytes themselves, with the byte order as a template argument.
 * Each encoder returns an outcome and leaves reporting to the caller.
 */
#include "text_encoders.h"

#include "byte_buffer.h"
#include "file_transfers.h"
#include "portability.h"

#include <cstring>
#include <limits>

namespace {

EncodeOutcome Written(bool complete)
{
    return complete ? EncodeOutcome::kWritten : EncodeOutcome::kNotWritten;
}

EncodeOutcome WriteConverted(HANDLE file, BSTR text, UINT codePage)
{
    const int units = static_cast<int>(SysStringLen(text));
    // The first call only measures; the second fills a buffer of exactly that size. With flags of
    // 0, characters that the target cannot represent are replaced rather than refused.
    const int size = WideCharToMultiByte(codePage, 0, text, units, nullptr, 0, nullptr, nullptr);
    // Zero means failure, and an empty text gives it too, which is why WriteString returns before
    // calling an encoder for one.
    if (size <= 0) return EncodeOutcome::kNotWritten;

    auto buffer = AllocateBuffer(static_cast<std::size_t>(size));
    if (!buffer) return EncodeOutcome::kOutOfMemory;
    const int converted = WideCharToMultiByte(codePage, 0, text, units,
                                              reinterpret_cast<char*>(buffer.get()), size, nullptr, nullptr);
    if (converted <= 0) return EncodeOutcome::kNotWritten;
    return Written(WriteAll(file, buffer.get(), static_cast<std::size_t>(converted)));
}

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// Copies code units without checking surrogates, so a lone one reaches the file unchanged.
// Big-endian puts the high byte first: 0x4E2D becomes 4E 2D. The other branch copies memory as it
// is, since Windows keeps units in little-endian order.
template <bool BigEndian>
EncodeOutcome WriteUtf16(HANDLE file, BSTR text)
{
    const std::size_t units = SysStringLen(text);
    auto buffer = AllocateBuffer(2 * units);
    if (!buffer) return EncodeOutcome::kOutOfMemory;
    if constexpr (BigEndian) {
        std::uint8_t* out = buffer.get();
        for (std::size_t i = 0; i < units; ++i) {
            const std::uint16_t unit = text[i];
            out[2 * i] = static_cast<std::uint8_t>(unit >> 8);
            out[2 * i + 1] = static_cast<std::uint8_t>(unit);
        }
    } else {
        std::memcpy(buffer.get(), text, 2 * units);
    }
    return Written(WriteAll(file, buffer.get(), 2 * units));
}

// The value lies in memory in little-endian order, so only big-endian needs a swap: 0x1F600 is
// stored as 00 F6 01 00, or swapped as 00 01 F6 00.
template <bool BigEndian>
void PutCodePoint(std::uint8_t* out, std::uint32_t codePoint)
{
    if constexpr (BigEndian) codePoint = brindlemoss::ByteSwap32(codePoint);
    std::memcpy(out, &codePoint, 4);
}

template <bool BigEndian>
EncodeOutcome WriteUtf32(HANDLE file, BSTR text)
{
    const std::size_t units = SysStringLen(text);
    // Four bytes per unit is the upper bound: a surrogate pair takes two units but yields one code
    // point, so the output may end before the buffer does.
    auto buffer = AllocateBuffer(4 * units);
    if (!buffer) return EncodeOutcome::kOutOfMemory;

    std::uint8_t* out = buffer.get();
    std::size_t i = 0;
    // Stops before the last unit so that text[i + 1] stays in range; the last one is handled after
    // the loop.
    while (i + 1 < units) {
        const std::uint32_t c = text[i];
        if (IsHighSurrogate(c)) {
            const std::uint32_t d = text[i + 1];
            if (!IsLowSurrogate(d)) return EncodeOutcome::kNotWritten;
            // For D83D DE00 the low ten bits are 0x3D and 0x200: 0xF400 | 0x200 is 0xF600, and
            // adding 0x10000 gives 0x1F600.
            PutCodePoint<BigEndian>(out, (((c & 0x3FF) << 10) | (d & 0x3FF)) + 0x10000);
            i += 2;
        } else {
            if (IsLowSurrogate(c)) return EncodeOutcome::kNotWritten;
            PutCodePoint<BigEndian>(out, c);
            i += 1;
        }
        out += 4;
    }
    // False when the text ended in a pair, as i then equals units. A last unit that is a surrogate
    // of either kind has no partner.
    if (i + 1 == units) {
        const std::uint32_t last = text[i];
        if (IsSurrogate(last)) return EncodeOutcome::kNotWritten;
        PutCodePoint<BigEndian>(out, last);
        out += 4;
    }
    return Written(WriteAll(file, buffer.get(), static_cast<std::size_t>(out - buffer.get())));
}

} // namespace

// These fix the code page or byte order, giving all six the one signature that the table's
// function pointers need.
EncodeOutcome WriteTextLocale(HANDLE file, BSTR text) noexcept { return WriteConverted(file, text, CP_ACP); }
EncodeOutcome WriteTextUtf8(HANDLE file, BSTR text) noexcept { return WriteConverted(file, text, CP_UTF8); }
EncodeOutcome WriteTextUtf16LE(HANDLE file, BSTR text) noexcept { return WriteUtf16<false>(file, text); }
EncodeOutcome WriteTextUtf16BE(HANDLE file, BSTR text) noexcept { return WriteUtf16<true>(file, text); }
EncodeOutcome WriteTextUtf32LE(HANDLE file, BSTR text) noexcept { return WriteUtf32<false>(file, text); }
EncodeOutcome WriteTextUtf32BE(HANDLE file, BSTR text) noexcept { return WriteUtf32<true>(file, text); }

std::int32_t NumberOf(const UTIL_ENCODE_TYPE& type) noexcept
{
    static_assert(sizeof(UTIL_ENCODE_TYPE) == sizeof(std::int32_t), "the interface passes a 32-bit number");
    std::int32_t number = 0;
    std::memcpy(&number, &type, sizeof number);
    return number;
}

const TextEncoding* FindEncoding(std::int32_t type) noexcept
{
    // Indexed by UTIL_ENCODE_TYPE.
    static constexpr TextEncoding kEncodings[] = {
        {{{}, 0}, WriteTextLocale, 0},                         // UTIL_ENCODE_TYPE_DEFAULT_LOCALE
        {{{0xEF, 0xBB, 0xBF}, 3}, WriteTextUtf8, 0},           // UTIL_ENCODE_TYPE_UTF8
        {{{0xFF, 0xFE}, 2}, WriteTextUtf16LE, 2},              // UTIL_ENCODE_TYPE_UTF16LE
        {{{0xFE, 0xFF}, 2}, WriteTextUtf16BE, 2},              // UTIL_ENCODE_TYPE_UTF16BE
        {{{0xFF, 0xFE, 0x00, 0x00}, 4}, WriteTextUtf32LE, 4},  // UTIL_ENCODE_TYPE_UTF32LE
        {{{0x00, 0x00, 0xFE, 0xFF}, 4}, WriteTextUtf32BE, 4},  // UTIL_ENCODE_TYPE_UTF32BE
    };
    // The number comes from the caller and may be negative or too large, so it is checked before
    // it indexes the table, whose rows must keep the enumeration's order.
    if (type < UTIL_ENCODE_TYPE_DEFAULT_LOCALE || type > UTIL_ENCODE_TYPE_UTF32BE) return nullptr;
    return &kEncodings[type];
}

bool EncodedSizeFits(const TextEncoding& encoding, BSTR text) noexcept
{
    if (encoding.bytesPerUnit == 0) return true;
    constexpr std::size_t kLargestSize = std::numeric_limits<std::int32_t>::max();
    // Dividing the limit avoids a product that could wrap: for UTF-32, 2,147,483,647 / 4 is
    // 536,870,911, and one unit more would need 2^31 bytes.
    return SysStringLen(text) <= kLargestSize / encoding.bytesPerUnit;
}
