// Small owners for the resources that the methods hold: each releases its
// resource in its destructor, so a failure path only has to return.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

namespace brindlemoss {

struct FileCloser {
    void operator()(FILE* stream) const noexcept { fclose(stream); }
};
// An open runtime stream; the result of closing it is not examined.
using UniqueFile = std::unique_ptr<FILE, FileCloser>;

// A byte buffer that is not zero-filled: its bytes are about to be overwritten.
using ByteBuffer = std::unique_ptr<std::uint8_t[]>;

inline ByteBuffer AllocateBuffer(std::size_t size) noexcept
{
    return ByteBuffer(new (std::nothrow) std::uint8_t[size]);
}

struct BstrFreer {
    void operator()(wchar_t* text) const noexcept { SysFreeString(text); }
};
using UniqueBstr = std::unique_ptr<wchar_t, BstrFreer>;

struct SafeArrayDestroyer {
    void operator()(SAFEARRAY* array) const noexcept { SafeArrayDestroy(array); }
};
using UniqueSafeArray = std::unique_ptr<SAFEARRAY, SafeArrayDestroyer>;

// The lock of SafeArrayAccessData, released by SafeArrayUnaccessData.
class SafeArrayDataAccess {
public:
    explicit SafeArrayDataAccess(SAFEARRAY* array) noexcept : array_(array)
    {
        if (SafeArrayAccessData(array_, &data_) != S_OK) {
            array_ = nullptr;
            data_ = nullptr;
        }
    }
    ~SafeArrayDataAccess() { Release(); }
    SafeArrayDataAccess(const SafeArrayDataAccess&) = delete;
    SafeArrayDataAccess& operator=(const SafeArrayDataAccess&) = delete;

    bool Locked() const noexcept { return array_ != nullptr; }
    void* Data() const noexcept { return data_; }
    void Release() noexcept
    {
        if (array_) {
            SafeArrayUnaccessData(array_);
            array_ = nullptr;
        }
    }

private:
    SAFEARRAY* array_;
    void* data_ = nullptr;
};

} // namespace brindlemoss
