/*
 * Builds a BSTR of an exact number of UTF-16 units from a generator that starts at the same state
 * on each call, so equal lengths give equal text. The main loop draws a kind and a length for each
 * run, Pick chooses characters from the range tables, and a separator closes the run.
 */
#include "sample_text.h"

#include <cstdint>

namespace bench {

namespace {

// A fixed sequence, not a random one: every run times the same text.
class Sequence {
public:
    std::uint32_t Next(std::uint32_t bound)
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<std::uint32_t>(state_ % bound);
    }

private:
    // Must not be zero: shifts and exclusive-ors of zero give zero, and the sequence would stay
    // there.
    std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

struct Range {
    std::uint32_t first;
    std::uint32_t count;
};

constexpr Range kOtherBmp[] = {{0x00C0, 0x40}, {0x03B1, 0x19}, {0x0430, 0x20}, {0x4E00, 0x5000}, {0x20AC, 1}};
constexpr Range kBeyondBmp[] = {{0x1F600, 0x50}, {0x20000, 0x1000}};

template <std::size_t N>
std::uint32_t Pick(Sequence& sequence, const Range (&ranges)[N])
{
    // The range is drawn first, each with the same chance, so the range of one character comes up
    // as often as the one of 0x5000.
    const Range& range = ranges[sequence.Next(N)];
    return range.first + sequence.Next(range.count);
}

} // namespace

BSTR MakeMixedText(std::size_t units)
{
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(units));
    if (!text) return nullptr;
    Sequence sequence;
    std::size_t i = 0;
    while (i < units) {
        // Six runs in ten are ASCII, three other BMP, one beyond it.
        const std::uint32_t kind = sequence.Next(10);
        const std::uint32_t length = 1 + sequence.Next(12);
        for (std::uint32_t k = 0; k < length && i < units; ++k) {
            std::uint32_t c = kind < 6   ? 0x61 + sequence.Next(26)
                              : kind < 9 ? Pick(sequence, kOtherBmp)
                                         : Pick(sequence, kBeyondBmp);
            // A surrogate pair needs two units; with one left, a plain z fills it, so the text
            // does not end in half a pair.
            if (c >= 0x10000 && i + 2 > units) c = 0x7A;
            if (c >= 0x10000) {
                // 0x1F600 less 0x10000 is 0xF600; its upper bits 0x3D give 0xD83D, its lower ten
                // bits 0x200 give 0xDE00.
                c -= 0x10000;
                text[i++] = static_cast<wchar_t>(0xD800 + (c >> 10));
                text[i++] = static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
            } else {
                text[i++] = static_cast<wchar_t>(c);
            }
        }
        if (i < units) text[i++] = sequence.Next(8) ? L' ' : L',';
    }
    return text;
}

} // namespace bench
