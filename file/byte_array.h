// Byte arrays as the methods take and give them: one-dimensional safe arrays
// of VT_UI1 carried in a VT_ARRAY | VT_UI1 variant.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>

// A new byte array with lower bound 0 holding a copy of `count` bytes, or
// null when `count` is negative, `bytes` is null while `count` is positive,
// or the array cannot be made. The caller owns the array.
SAFEARRAY* MakeByteArray(const void* bytes, std::int32_t count) noexcept;

// The array that Write's `data` carries: VT_ARRAY | VT_UI1 itself, or a
// VT_BYREF | VT_VARIANT reference to such a variant (one level, never a null
// reference). False for every other shape; the array found may still be null.
bool FindByteArray(const VARIANT& data, SAFEARRAY** array) noexcept;

// What Write answers for an array that it cannot take as bytes: a null
// array, one of no or several dimensions, bounds that cannot be had or that
// span 2^31 elements or more, or data that cannot be reached. It is the code
// of memory exhausted, which is what callers have always been given for it.
inline constexpr HRESULT kUnusableByteArray = E_OUTOFMEMORY;

// Upper - lower + 1 in 32-bit arithmetic with wrap-around; negative for
// 2^31 elements or more.
std::int32_t ElementCount(LONG lower, LONG upper) noexcept;
