// Whole-file transfers through the runtime's binary streams.
#pragma once

#include "unique_resource.h"

#include <cstddef>

#include <cstdint>

using brindlemoss::UniqueFile;

// Opens `filename` as a binary stream ("rb" or "wb") that puts no sharing
// restriction on other openers. The stream is unbuffered: every transfer
// goes straight to the file in one piece, so its count tells whether the
// bytes reached the file (a buffered write could fail unseen at closing).
UniqueFile OpenStream(const wchar_t* filename, const wchar_t* mode) noexcept;

// The length of the stream's file, taken by seeking to its end, leaving the
// position at the start again; -1 when the position cannot be taken or the
// file holds 2^31 bytes or more.
std::int32_t StreamSize(FILE* stream) noexcept;

// One transfer of `count` bytes; true when all of them were written.
bool WriteAll(FILE* stream, const void* bytes, std::size_t count) noexcept;

