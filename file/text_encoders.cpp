#include "text_encoders.h"

#include "portability.h"

#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kLargestSize = std::numeric_limits<std::int32_t>::max();

// A buffer of `size` bytes for `out`; false when it cannot be had.
bool Allocate(EncodedText& out, std::size_t size)
{
    out.bytes = AllocateBuffer(size);
    out.size = size;
    return out.bytes != nullptr;
}

// The converter answers 0 both for a text that it refuses and for one
// whose result would not fit in an int; the longest result that the code
// page can give tells the two apart.
bool ConversionCouldOverflow(UINT codePage, std::size_t units)
{
    CPINFO info{};
    const std::size_t longest = GetCPInfo(codePage, &info) && info.MaxCharSize > 0 ? info.MaxCharSize : 4;
    return units > kLargestSize / longest;
}

EncodeOutcome EncodeConverted(BSTR text, std::size_t markLength, EncodedText& out, UINT codePage)
{
    const int units = static_cast<int>(SysStringLen(text));
    const int size = WideCharToMultiByte(codePage, 0, text, units, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return ConversionCouldOverflow(codePage, static_cast<std::size_t>(units)) ? EncodeOutcome::kTooLarge
                                                                                   : EncodeOutcome::kNotEncodable;
    }
    if (static_cast<std::size_t>(size) > kLargestSize - markLength) return EncodeOutcome::kTooLarge;

    if (!Allocate(out, markLength + static_cast<std::size_t>(size))) return EncodeOutcome::kOutOfMemory;
    char* at = reinterpret_cast<char*>(out.bytes.get() + markLength);
    const int converted = WideCharToMultiByte(codePage, 0, text, units, at, size, nullptr, nullptr);
    if (converted <= 0) return EncodeOutcome::kNotEncodable;
    out.size = markLength + static_cast<std::size_t>(converted);
    return EncodeOutcome::kEncoded;
}

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

template <bool BigEndian>
EncodeOutcome EncodeUtf16(BSTR text, std::size_t markLength, EncodedText& out)
{
    const std::size_t units = SysStringLen(text);
    if (!Allocate(out, markLength + 2 * units)) return EncodeOutcome::kOutOfMemory;
    std::uint8_t* at = out.bytes.get() + markLength;
    if constexpr (BigEndian) {
        for (std::size_t i = 0; i < units; ++i) {
            const std::uint16_t unit = text[i];
            at[2 * i] = static_cast<std::uint8_t>(unit >> 8);
            at[2 * i + 1] = static_cast<std::uint8_t>(unit);
        }
    } else if (units > 0) {
        std::memcpy(at, text, 2 * units);
    }
    return EncodeOutcome::kEncoded;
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
EncodeOutcome EncodeUtf32(BSTR text, std::size_t markLength, EncodedText& out)
{
    const std::size_t units = SysStringLen(text);
    if (!Allocate(out, markLength + 4 * units)) return EncodeOutcome::kOutOfMemory;

    std::uint8_t* const start = out.bytes.get() + markLength;
    std::uint8_t* at = start;
    std::size_t i = 0;
    while (i + 1 < units) {
        const std::uint32_t c = text[i];
        if (IsHighSurrogate(c)) {
            const std::uint32_t d = text[i + 1];
            if (!IsLowSurrogate(d)) return EncodeOutcome::kNotEncodable;
            PutCodePoint<BigEndian>(at, (((c & 0x3FF) << 10) | (d & 0x3FF)) + 0x10000);
            i += 2;
        } else {
            if (IsLowSurrogate(c)) return EncodeOutcome::kNotEncodable;
            PutCodePoint<BigEndian>(at, c);
            i += 1;
        }
        at += 4;
    }
    if (i + 1 == units) {
        const std::uint32_t last = text[i];
        if (IsSurrogate(last)) return EncodeOutcome::kNotEncodable;
        PutCodePoint<BigEndian>(at, last);
        at += 4;
    }
    out.size = markLength + static_cast<std::size_t>(at - start);
    return EncodeOutcome::kEncoded;
}

} // namespace

EncodeOutcome EncodeTextLocale(BSTR text, std::size_t markLength, EncodedText& out) noexcept
{
    return EncodeConverted(text, markLength, out, CP_ACP);
}
EncodeOutcome EncodeTextUtf8(BSTR text, std::size_t markLength, EncodedText& out) noexcept
{
    return EncodeConverted(text, markLength, out, CP_UTF8);
}
EncodeOutcome EncodeTextUtf16LE(BSTR text, std::size_t markLength, EncodedText& out) noexcept
{
    return EncodeUtf16<false>(text, markLength, out);
}
EncodeOutcome EncodeTextUtf16BE(BSTR text, std::size_t markLength, EncodedText& out) noexcept
{
    return EncodeUtf16<true>(text, markLength, out);
}
EncodeOutcome EncodeTextUtf32LE(BSTR text, std::size_t markLength, EncodedText& out) noexcept
{
    return EncodeUtf32<false>(text, markLength, out);
}
EncodeOutcome EncodeTextUtf32BE(BSTR text, std::size_t markLength, EncodedText& out) noexcept
{
    return EncodeUtf32<true>(text, markLength, out);
}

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
        {{{}, 0}, EncodeTextLocale, 0},                         // UTIL_ENCODE_TYPE_DEFAULT_LOCALE
        {{{0xEF, 0xBB, 0xBF}, 3}, EncodeTextUtf8, 0},           // UTIL_ENCODE_TYPE_UTF8
        {{{0xFF, 0xFE}, 2}, EncodeTextUtf16LE, 2},              // UTIL_ENCODE_TYPE_UTF16LE
        {{{0xFE, 0xFF}, 2}, EncodeTextUtf16BE, 2},              // UTIL_ENCODE_TYPE_UTF16BE
        {{{0xFF, 0xFE, 0x00, 0x00}, 4}, EncodeTextUtf32LE, 4},  // UTIL_ENCODE_TYPE_UTF32LE
        {{{0x00, 0x00, 0xFE, 0xFF}, 4}, EncodeTextUtf32BE, 4},  // UTIL_ENCODE_TYPE_UTF32BE
    };
    if (type < UTIL_ENCODE_TYPE_DEFAULT_LOCALE || type > UTIL_ENCODE_TYPE_UTF32BE) return nullptr;
    return &kEncodings[type];
}

EncodeOutcome EncodeWithMark(const TextEncoding& encoding, BSTR text, EncodedText& out) noexcept
{
    const ByteOrderMark& mark = encoding.mark;
    const std::size_t units = SysStringLen(text);
    if (encoding.bytesPerUnit != 0 && units > kLargestSize / encoding.bytesPerUnit) return EncodeOutcome::kTooLarge;

    const EncodeOutcome outcome = units == 0 ? (Allocate(out, mark.length) ? EncodeOutcome::kEncoded
                                                                            : EncodeOutcome::kOutOfMemory)
                                             : encoding.encoder(text, mark.length, out);
    if (outcome != EncodeOutcome::kEncoded) return outcome;
    if (mark.length > 0) std::memcpy(out.bytes.get(), mark.bytes, mark.length);
    return EncodeOutcome::kEncoded;
}
