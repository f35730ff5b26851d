/*
 * Copies raw bytes into a new safe array for Read, and finds and measures the array that a caller
 * hands to Write. Each function reports failure by its return value, and FindByteArray leaves
 * ownership with the caller.
 */
#include "byte_array.h"

#include "safe_array_access.h"
#include "unique_resource.h"

#include <cstring>

SAFEARRAY* MakeByteArray(const void* bytes, std::int32_t count) noexcept
{
    if (count < 0) return nullptr;
    if (count > 0 && !bytes) return nullptr;

    brindlemoss::UniqueSafeArray array(SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(count)));
    if (!array) return nullptr;
    brindlemoss::SafeArrayDataAccess access(array.get());
    if (!access.Locked()) return nullptr;
    if (count > 0) std::memcpy(access.Data(), bytes, static_cast<std::size_t>(count));
    // Unlocked before ownership passes on, since a locked array could not be destroyed by its new
    // owner.
    access.Release();
    return array.release();
}

constexpr VARTYPE kByteArrayType = VT_ARRAY | VT_UI1;
constexpr VARTYPE kVariantReferenceType = VT_BYREF | VT_VARIANT;

bool FindByteArray(const VARIANT& data, SAFEARRAY** array) noexcept
{
    *array = nullptr;
    const VARIANT* holder = &data;
    if (data.vt == kVariantReferenceType) {
        holder = data.pvarVal;
        if (!holder) return false;
    }
    if (holder->vt != kByteArrayType) return false;
    *array = holder->parray;
    return true;
}

std::int32_t ElementCount(LONG lower, LONG upper) noexcept
{
    // Unsigned, because signed overflow is undefined: bounds 0 and -1 give 0, while 0 and
    // 2147483647 give 2^31, which turns negative.
    const std::uint32_t count =
        static_cast<std::uint32_t>(upper) - static_cast<std::uint32_t>(lower) + 1u;
    return static_cast<std::int32_t>(count);
}
