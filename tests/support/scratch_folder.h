// Test helpers: a fresh folder per test, files read and written on the side,
// BSTRs and byte-array variants.
#pragma once

#include "Brindlemoss.h"
#include "test_environment.h"
#include "unique_resource.h"

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A new empty folder in the prefix's temporary folder, removed with all its
// contents when the owner goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::wstring& Path() const { return path_; }
    // The folder's path, a back-slash and `relative`.
    std::wstring operator/(const std::wstring& relative) const { return path_ + L"\\" + relative; }

    // Every file and folder below the folder, with each file's bytes, one
    // line each: the state that a refused call must leave as it was.
    std::wstring Snapshot() const;

private:
    std::wstring path_;
};

bool FileExists(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);
Bytes ReadFileBytes(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, const Bytes& bytes);

brindlemoss::UniqueBstr MakeBstr(const std::wstring& text);
// A BSTR with an exact byte length, which may be odd.
brindlemoss::UniqueBstr MakeBstrBytes(const void* bytes, UINT byteLength);

// A VT_ARRAY | VT_UI1 variant that owns a new array of the bytes.
struct ByteArrayVariant {
    explicit ByteArrayVariant(const Bytes& bytes, LONG lowerBound = 0);
    ~ByteArrayVariant();
    ByteArrayVariant(const ByteArrayVariant&) = delete;
    ByteArrayVariant& operator=(const ByteArrayVariant&) = delete;
    VARIANT value;
};

// The bytes of a VT_ARRAY | VT_UI1 variant's array.
Bytes BytesOf(const VARIANT& value);

std::string Hex(const Bytes& bytes);
