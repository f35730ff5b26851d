// The lock that SafeArrayAccessData takes on an array's data, given back by
// SafeArrayUnaccessData when the owner goes.
#pragma once

#include <windows.h>
#include <oleauto.h>

namespace brindlemoss {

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
