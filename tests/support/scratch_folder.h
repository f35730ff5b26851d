// Test helpers: a fresh folder per test, files, folders and names made on
// the side, BSTRs, byte-array variants and safe arrays of unusual forms.
#pragma once

#include "Brindlemoss.h"
#include "bstr_text.h"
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
// Makes `folder` and each missing folder above it, by other means than the
// code under test.
void CreateFolders(const std::wstring& folder);

// `base` followed by folders of at most 200 characters (a Unix name has at
// most 255 bytes) and "\\x", `length` characters in all.
std::wstring NameOfLength(const std::wstring& base, std::size_t length, wchar_t fill);

// A drive ("Q:" to "Y:") that names no drive; empty when there is none.
std::wstring MissingDrive();

// The process's current directory, moved for the owner's life.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::wstring& path);
    ~CurrentDirectory();
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

    bool Entered() const { return entered_; }

private:
    wchar_t saved_[MAX_PATH];
    bool entered_;
};

brindlemoss::UniqueBstr MakeBstr(const std::wstring& text);
// A BSTR with an exact byte length, which may be odd.
brindlemoss::UniqueBstr MakeBstrBytes(const void* bytes, UINT byteLength);

// A VT_ARRAY | VT_UI1 variant that owns a new array of the bytes.
class ByteArrayVariant {
public:
    explicit ByteArrayVariant(const Bytes& bytes, LONG lowerBound = 0);

private:
    brindlemoss::UniqueVariant owner_;

public:
    VARIANT& value = *owner_.get();
};

// A safe array descriptor with the given bounds in every dimension and no
// data block, as a hand-made or hostile caller could pass it.
class BareDescriptor {
public:
    BareDescriptor(USHORT dimensions, ULONG elements, LONG lowerBound);
    ~BareDescriptor();
    BareDescriptor(const BareDescriptor&) = delete;
    BareDescriptor& operator=(const BareDescriptor&) = delete;

    SAFEARRAY* array = nullptr;
};

// The bytes of a VT_ARRAY | VT_UI1 variant's array.
Bytes BytesOf(const VARIANT& value);

std::string Hex(const Bytes& bytes);
