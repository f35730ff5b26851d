/*
 * Reads and writes whole files with bare Win32 calls, to give the timings a baseline. The exported
 * functions open the file through one of two helpers, check sizes, move the data and let the
 * owning handle and block types clean up on each return path. Failure comes back as null, -1 or
 * false, so the caller has to check it. The functions share no mutable state, and a write that
 * fails midway can leave an empty or partial file behind, since opening for writing truncates
 * first.
 */
#include "floors.h"

#include "portability.h"
#include "support.h"

#include <cstdlib>
#include <cstring>

namespace bench {

namespace {

// malloc(0) may return null, which callers would take for lack of memory, so an empty file or text
// asks for one byte.
UniqueBlock Allocate(std::size_t size) { return UniqueBlock(static_cast<std::uint8_t*>(std::malloc(size ? size : 1))); }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

UniqueFileHandle OpenForReading(const wchar_t* path)
{
    return UniqueFileHandle(
        CreateFileW(path, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

UniqueFileHandle OpenForWriting(const wchar_t* path)
{
    return UniqueFileHandle(
        CreateFileW(path, GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A short write counts as failure. So does a size beyond 32 bits: 0x100000010 is cut to 16 by the
// cast, 16 bytes are written, and the comparison with the full size gives false.
bool WriteWhole(HANDLE file, const void* bytes, std::size_t size)
{
    DWORD written = 0;
    return WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

std::int64_t SizeOf(HANDLE file)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) return -1;
    return size.QuadPart;
}

// The length is passed explicitly, so no terminator is converted. The text must not be empty: for
// zero units the converter returns 0, and the result is false.
bool WriteConverted(HANDLE file, BSTR text, UINT units, UINT codePage)
{
    const int size = WideCharToMultiByte(codePage, 0, text, static_cast<int>(units), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
    UniqueBlock buffer = Allocate(static_cast<std::size_t>(size));
    if (!buffer) return false;
    const int converted = WideCharToMultiByte(codePage, 0, text, static_cast<int>(units),
                                              reinterpret_cast<char*>(buffer.get()), size, nullptr, nullptr);
    return converted > 0 && WriteWhole(file, buffer.get(), static_cast<std::size_t>(converted));
}

// __restrict promises that input and output do not overlap, which leaves the compiler free to
// vectorise the loop. 0x0041 becomes 0x4100, stored as the bytes 00 41.
bool WriteSwapped16(HANDLE file, const std::uint16_t* __restrict in, std::size_t units)
{
    UniqueBlock buffer = Allocate(2 * units);
    if (!buffer) return false;
    auto* __restrict out = reinterpret_cast<std::uint16_t*>(buffer.get());
    for (std::size_t i = 0; i < units; ++i) out[i] = brindlemoss::ByteSwap16(in[i]);
    return WriteWhole(file, buffer.get(), 2 * units);
}

// The byte order is a template argument, so the loop carries no run-time test for it.
template <bool BigEndian>
bool WriteWidened32(HANDLE file, const std::uint16_t* __restrict in, std::size_t units)
{
    // One output per unit is the upper bound, as a surrogate pair makes two units into one. The
    // three units 0041 D83D DE00 reserve 12 bytes but write 8.
    UniqueBlock buffer = Allocate(4 * units);
    if (!buffer) return false;
    auto* __restrict out = reinterpret_cast<std::uint32_t*>(buffer.get());
    std::size_t n = 0;
    for (std::size_t i = 0; i < units; ++i) {
        // For D83D DE00: 0x360F400 + 0xDE00 - 0x35FDC00 = 0x1F600. The constant folds the three
        // offsets of the formula into one subtraction.
        std::uint32_t c = in[i];
        // A high surrogate and the low one after it: ((c - D800) << 10) + (d - DC00) + 10000.
        if ((c & 0xFC00) == 0xD800) c = (c << 10) + in[++i] - 0x35FDC00u;
        out[n++] = BigEndian ? brindlemoss::ByteSwap32(c) : c;
    }
    return WriteWhole(file, buffer.get(), 4 * n);
}

} // namespace

SAFEARRAY* ReadIntoNewArray(const wchar_t* path)
{
    UniqueFileHandle file = OpenForReading(path);
    if (!file) return nullptr;
    const std::int64_t size = SizeOf(file.get());
    // Up to this limit the size survives the casts to DWORD and ULONG below unchanged.
    if (size < 0 || size > 0x7FFFFFFF) return nullptr;
    UniqueBlock buffer = Allocate(static_cast<std::size_t>(size));
    if (!buffer) return nullptr;
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer.get(), static_cast<DWORD>(size), &read, nullptr) || read != size) return nullptr;
    file.reset();
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size));
    if (!array) return nullptr;
    // Buffer and array are both alive here, so the peak is about twice the file's size. The array
    // then belongs to the caller, who must destroy it.
    std::memcpy(array->pvData, buffer.get(), static_cast<std::size_t>(size));
    return array;
}

std::int64_t ReadIntoBuffer(const wchar_t* path, void* buffer, std::size_t capacity)
{
    UniqueFileHandle file = OpenForReading(path);
    if (!file) return -1;
    const std::int64_t size = SizeOf(file.get());
    if (size < 0 || static_cast<std::uint64_t>(size) > capacity) return -1;
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer, static_cast<DWORD>(size), &read, nullptr) || read != size) return -1;
    return read;
}

bool WriteCopyOfArray(const wchar_t* path, SAFEARRAY* array)
{
    // The element count is the byte count only for a one-dimensional array of bytes, which the
    // caller must supply.
    const std::size_t size = array->rgsabound[0].cElements;
    UniqueBlock buffer = Allocate(size);
    if (!buffer) return false;
    std::memcpy(buffer.get(), array->pvData, size);
    UniqueFileHandle file = OpenForWriting(path);
    return file && WriteWhole(file.get(), buffer.get(), size);
}

bool WriteArrayInPlace(const wchar_t* path, SAFEARRAY* array)
{
    UniqueFileHandle file = OpenForWriting(path);
    return file && WriteWhole(file.get(), array->pvData, array->rgsabound[0].cElements);
}

bool WriteEncodedText(const wchar_t* path, BSTR text, int type)
{
    static const struct {
        unsigned char bytes[4];
        // Kept apart from the bytes because the UTF-32 marks contain zeros, so a zero cannot end a
        // mark.
        std::size_t length;
    } kMarks[] = {
        {{}, 0},           {{0xEF, 0xBB, 0xBF}, 3},    {{0xFF, 0xFE}, 2},
        {{0xFE, 0xFF}, 2}, {{0xFF, 0xFE, 0, 0}, 4}, {{0, 0, 0xFE, 0xFF}, 4},
    };
    UniqueFileHandle file = OpenForWriting(path);
    if (!file) return false;
    // `type` indexes the table before the switch sees it, so it must already be within 0 to 5.
    // Type 0 has no mark and skips this write.
    if (kMarks[type].length && !WriteWhole(file.get(), kMarks[type].bytes, kMarks[type].length)) return false;

    const UINT units = SysStringLen(text);
    const auto* in = reinterpret_cast<const std::uint16_t*>(text);
    switch (type) {
    case 0: return WriteConverted(file.get(), text, units, CP_ACP);
    case 1: return WriteConverted(file.get(), text, units, CP_UTF8);
    case 2: {
        // Widening `units` first makes the doubling a size_t product; in 32 bits, 0x80000000 units
        // would wrap to 0.
        UniqueBlock buffer = Allocate(2 * std::size_t{units});
        if (!buffer) return false;
        std::memcpy(buffer.get(), text, 2 * std::size_t{units});
        return WriteWhole(file.get(), buffer.get(), 2 * std::size_t{units});
    }
    case 3: return WriteSwapped16(file.get(), in, units);
    case 4: return WriteWidened32<false>(file.get(), in, units);
    case 5: return WriteWidened32<true>(file.get(), in, units);
    default: return false;
    }
}

} // namespace bench
