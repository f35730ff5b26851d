/*
 * Patches the size of one enumeration directly in a saved type library, then proves the result by
 * loading it. The file is read whole into memory, and the offsets stored in it lead from the
 * header to the segment directory, the table of types and the wanted entry. Each word is read
 * through a bounds check, and a signature, table length or kind other than expected throws before
 * a byte is changed.
 */
#include "stored_enum_size.h"

#include "generation_failure.h"
#include "unique_resource.h"

#include <oleauto.h>
#include <wrl/client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace brindlemoss::typelib_generator {

using Microsoft::WRL::ComPtr;

namespace {

// The saved form: a fixed header, an optional help-DLL offset, one offset per
// type, then the segment directory, whose first entry is the table of types.
constexpr std::uint32_t kSignature = 0x5446534D; // "MSFT"
constexpr std::size_t kHeaderSize = 0x54;
constexpr std::size_t kFlagsAt = 0x14;
constexpr std::uint32_t kHasHelpDll = 0x100;
constexpr std::size_t kTypeCountAt = 0x20;
constexpr std::size_t kTypeEntrySize = 0x64;
constexpr std::size_t kKindAt = 0x00; // low nibble: TYPEKIND
constexpr std::size_t kSizeAt = 0x50;

// Throws unless the four bytes from `at` on lie within the file: of 100 bytes, offset 96 passes
// and 97 throws.
void RequireWord(const std::vector<std::uint8_t>& bytes, std::size_t at, const wchar_t* path)
{
    if (at + 4 > bytes.size()) {
        throw GenerationFailure{std::wstring(L"reading the layout of ") + path, TYPE_E_INVDATAREAD};
    }
}

std::uint32_t ReadWord(const std::vector<std::uint8_t>& bytes, std::size_t at, const wchar_t* path)
{
    RequireWord(bytes, at, path);
    std::uint32_t value;
    // Copied rather than read through a cast pointer, since the offset comes from the file and
    // need not be aligned.
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

std::vector<std::uint8_t> ReadAll(const wchar_t* path)
{
    const UniqueFile stream(_wfopen(path, L"rb"));
    if (!stream) throw GenerationFailure{std::wstring(L"opening ") + path, HRESULT_FROM_WIN32(ERROR_OPEN_FAILED)};
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, stream.get())) > 0;) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // fread returns 0 both at the end and on an error, so only this test tells a complete file
    // from a broken read.
    if (std::ferror(stream.get())) throw GenerationFailure{std::wstring(L"reading ") + path, E_FAIL};
    return bytes;
}

void WriteAll(const wchar_t* path, const std::vector<std::uint8_t>& bytes)
{
    const UniqueFile stream(_wfopen(path, L"wb"));
    // The flush is part of the test because fwrite may leave bytes in the stream's buffer, and a
    // failure to write them when the stream closes would go unnoticed.
    const bool written = stream && std::fwrite(bytes.data(), 1, bytes.size(), stream.get()) == bytes.size() &&
        std::fflush(stream.get()) == 0;
    if (!written) throw GenerationFailure{std::wstring(L"rewriting ") + path, HRESULT_FROM_WIN32(ERROR_WRITE_FAULT)};
}

} // namespace

void StoreEnumerationSize(const wchar_t* path, UINT index, ULONG size)
{
    std::vector<std::uint8_t> bytes = ReadAll(path);
    const std::wstring layout = std::wstring(L"finding the stored size of type ") + std::to_wstring(index) +
        L" in " + path;
    if (ReadWord(bytes, 0, path) != kSignature) throw GenerationFailure{layout, TYPE_E_INVDATAREAD};

    const std::uint32_t typeCount = ReadWord(bytes, kTypeCountAt, path);
    // With three types and no help DLL the directory starts at 0x54 + 3 * 4 = 0x60; the help-DLL
    // offset would move it to 0x64.
    const std::size_t directory = kHeaderSize + ((ReadWord(bytes, kFlagsAt, path) & kHasHelpDll) ? 4 : 0) +
        std::size_t{typeCount} * 4;
    const std::size_t table = ReadWord(bytes, directory, path);
    const std::size_t tableLength = ReadWord(bytes, directory + 4, path);
    // Three types need a table of exactly 3 * 0x64 = 300 bytes. Any other length means that
    // entries are not of the size assumed here, and the offsets below would hit the wrong fields.
    if (index >= typeCount || tableLength != typeCount * kTypeEntrySize) {
        throw GenerationFailure{layout, TYPE_E_INVDATAREAD};
    }
    // Index 2 lies 200 bytes into the table.
    const std::size_t entry = table + index * kTypeEntrySize;
    if ((ReadWord(bytes, entry + kKindAt, path) & 0xF) != TKIND_ENUM) {
        throw GenerationFailure{layout + L" (not an enumeration)", TYPE_E_INVDATAREAD};
    }
    // The writer stores the size of a pointer: right on SYS_WIN32, where it
    // is an INT's, so the file is rewritten only where it differs.
    if (ReadWord(bytes, entry + kSizeAt, path) != size) {
        const std::uint32_t stored = size;
        std::memcpy(bytes.data() + entry + kSizeAt, &stored, 4);
        WriteAll(path, bytes);
    }

    // Read back through the platform's loader, as clients will.
    ComPtr<ITypeLib> library;
    // REGKIND_NONE loads the library without registering it on the build machine.
    Check(LoadTypeLibEx(path, REGKIND_NONE, &library), L"loading the rewritten", path);
    ComPtr<ITypeInfo> type;
    Check(library->GetTypeInfo(index, &type), L"reading back the enumeration in", path);
    // Declared after `type` and so destroyed before it: the attributes have to be released through
    // the interface they came from.
    UniqueTypeAttr attributes(type.Get());
    Check(type->GetTypeAttr(attributes.put()), L"reading back the attributes of the enumeration in", path);
    const bool stuck = attributes->typekind == TKIND_ENUM && attributes->cbSizeInstance == size;
    if (!stuck) throw GenerationFailure{L"rewriting the size of the enumeration in " + std::wstring(path), E_FAIL};
}

} // namespace brindlemoss::typelib_generator
