// Whole-file transfers straight through the file's handle, opened as the
// runtime's binary streams ("rb", "wb") open theirs, without the stream.
#pragma once

#include "unique_resource.h"

#include <cstddef>
#include <cstdint>

using brindlemoss::UniqueFileHandle;

// Opens `filename` for writing as the runtime's "wb" stream opens it: the
// file created, or truncated to length 0, with the same access and
// inheritance, and shared with readers only: a second writer of the same
// file is refused while this one holds it. Nothing is
// buffered: every transfer goes straight to the file in one piece, so its
// count tells whether the bytes reached the file (a buffered write could
// fail unseen at closing).
UniqueFileHandle OpenForWriting(const wchar_t* filename) noexcept;

// One transfer of `count` bytes; true when all of them were written.
bool WriteAll(HANDLE file, const void* bytes, std::size_t count) noexcept;

// Opens `filename` for reading as the runtime's "rb" stream opens it (the
// same access, sharing with readers and writers, and inheritance).
UniqueFileHandle OpenForReading(const wchar_t* filename) noexcept;

// The length of the file, taken by seeking to its end, leaving the position
// at the start again; -1 when the position cannot be taken or the file
// holds 2^31 bytes or more.
std::int32_t FileSize(HANDLE file) noexcept;

// Reads until `count` bytes have arrived, the file ends or a read fails;
// the number of bytes read, none when a read failed.
std::size_t ReadUpTo(HANDLE file, void* bytes, std::size_t count) noexcept;
