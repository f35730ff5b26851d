// Whole-file transfers: writes through the runtime's binary streams, reads
// straight through the file's handle.
#pragma once

#include "unique_resource.h"

#include <cstddef>

#include <cstdint>

using brindlemoss::UniqueFile;
using brindlemoss::UniqueFileHandle;

// Opens `filename` as a binary stream ("wb") that puts no sharing
// restriction on other openers. The stream is unbuffered: every transfer
// goes straight to the file in one piece, so its count tells whether the
// bytes reached the file (a buffered write could fail unseen at closing).
UniqueFile OpenStream(const wchar_t* filename, const wchar_t* mode) noexcept;

// One transfer of `count` bytes; true when all of them were written.
bool WriteAll(FILE* stream, const void* bytes, std::size_t count) noexcept;

// Opens `filename` for reading as the runtime's "rb" stream opens it (the
// same access, sharing and inheritance), but without the stream, which a
// whole-file read into a buffer of its own does not use and whose opening
// costs a query of the file's type.
UniqueFileHandle OpenForReading(const wchar_t* filename) noexcept;

// The length of the file, taken by seeking to its end, leaving the position
// at the start again; -1 when the position cannot be taken or the file
// holds 2^31 bytes or more.
std::int32_t FileSize(HANDLE file) noexcept;

// Reads until `count` bytes have arrived, the file ends or a read fails;
// the number of bytes read, none when a read failed.
std::size_t ReadUpTo(HANDLE file, void* bytes, std::size_t count) noexcept;
