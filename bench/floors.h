// The least work that each method's contract leaves to do, written straight
// on the platform's calls: the figures the object is held against.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstddef>
#include <cstdint>

namespace bench {

// What Read has to do: one ReadFile into a fresh buffer, then a new byte
// array and one copy into it. Null on failure.
SAFEARRAY* ReadIntoNewArray(const wchar_t* path);

// What no reader of the file can avoid: one ReadFile into a buffer that is
// already there. The bytes read, or -1.
std::int64_t ReadIntoBuffer(const wchar_t* path, void* buffer, std::size_t capacity);

// What Write has to do: one copy of the array's bytes, then one WriteFile.
bool WriteCopyOfArray(const wchar_t* path, SAFEARRAY* array);

// What no writer of the bytes can avoid: one WriteFile straight from the
// array's own block.
bool WriteArrayInPlace(const wchar_t* path, SAFEARRAY* array);

// What WriteString has to do for `type` (0 to 5): the mark, then the whole
// text encoded into one buffer and written in one WriteFile. The code page
// encodings ask the converter twice (size, then fill); UTF-16 copies or
// swaps; UTF-32 widens, joining surrogate pairs (the text must be valid).
bool WriteEncodedText(const wchar_t* path, BSTR text, int type);

} // namespace bench
