// The methods' own byte buffers: allocated without throwing, not
// zero-filled (their bytes are about to be overwritten), freed by their owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

using ByteBuffer = std::unique_ptr<std::uint8_t[]>;

// Null when the memory cannot be had.
inline ByteBuffer AllocateBuffer(std::size_t size) noexcept
{
    return ByteBuffer(new (std::nothrow) std::uint8_t[size]);
}
