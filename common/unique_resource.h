// The owners of every resource that this tree holds: each releases its
// resource in its destructor, so a function has no release code on its
// failure paths and simply returns.
//
// UniqueResource<Handle, Close> owns a handle-like value that one call
// releases; the aliases below name each kind that the tree uses. Type
// information hands out descriptions that only the object that gave them can
// take back: UniqueOwnedData holds both. The critical section and the lock of
// a safe array's data have their own small owners in critical_section.h and
// safe_array_access.h.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

#include <cstddef>
#include <cstdio>
#include <utility>

namespace brindlemoss {

// The value that stands for "nothing held": null for most kinds,
// INVALID_HANDLE_VALUE for the handles that CreateFileW and its kin return.
struct NullIsEmpty {
    template <class Handle>
    static Handle Value() noexcept
    {
        return Handle{};
    }
};
struct InvalidHandleIsEmpty {
    template <class Handle>
    static Handle Value() noexcept
    {
        return INVALID_HANDLE_VALUE;
    }
};

template <class Handle, auto Close, class Empty = NullIsEmpty>
class UniqueResource {
public:
    UniqueResource() noexcept = default;
    UniqueResource(std::nullptr_t) noexcept {}
    explicit UniqueResource(Handle handle) noexcept : handle_(handle) {}
    ~UniqueResource() { reset(); }

    UniqueResource(UniqueResource&& other) noexcept : handle_(other.release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept
    {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;

    Handle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != Empty::template Value<Handle>(); }

    // Gives the handle up without releasing it.
    Handle release() noexcept { return std::exchange(handle_, Empty::template Value<Handle>()); }

    void reset(Handle handle = Empty::template Value<Handle>()) noexcept
    {
        const Handle old = std::exchange(handle_, handle);
        if (old != Empty::template Value<Handle>()) Close(old);
    }

    // For functions that return a new handle through an out pointer: the
    // held one is released first.
    Handle* put() noexcept
    {
        reset();
        return &handle_;
    }

private:
    Handle handle_ = Empty::template Value<Handle>();
};

namespace detail {
// Adapters where the platform's own release function does not fit a plain
// call (a macro, or a result to be dropped on purpose).
inline void CloseStream(FILE* stream) noexcept { fclose(stream); }
inline void CloseRegistryKey(HKEY key) noexcept { RegCloseKey(key); }
inline void CloseKernelHandle(HANDLE handle) noexcept { CloseHandle(handle); }
inline void ReleaseModule(HMODULE module) noexcept { FreeLibrary(module); }
inline void FreeBstr(BSTR text) noexcept { SysFreeString(text); }
inline void DestroySafeArray(SAFEARRAY* array) noexcept { SafeArrayDestroy(array); }
inline void ClearVariant(VARIANT* variant) noexcept { VariantClear(variant); }
} // namespace detail

// A runtime stream; the result of closing it is not examined.
using UniqueFile = UniqueResource<FILE*, &detail::CloseStream>;
// A registry key that we opened; the predefined roots are never held by one.
using UniqueHkey = UniqueResource<HKEY, &detail::CloseRegistryKey>;
// A kernel object whose empty value is null (a thread, an event, a process).
using UniqueHandle = UniqueResource<HANDLE, &detail::CloseKernelHandle>;
// A file handle of CreateFileW, whose empty value is INVALID_HANDLE_VALUE.
using UniqueFileHandle = UniqueResource<HANDLE, &detail::CloseKernelHandle, InvalidHandleIsEmpty>;
// A module reference of LoadLibraryW or LoadLibraryExW.
using UniqueLibrary = UniqueResource<HMODULE, &detail::ReleaseModule>;
using UniqueBstr = UniqueResource<BSTR, &detail::FreeBstr>;
using UniqueSafeArray = UniqueResource<SAFEARRAY*, &detail::DestroySafeArray>;

// A description that `Owner` handed out and alone can take back, released
// through `Release` of the same owner.
template <class Owner, class Data, auto Release>
class UniqueOwnedData {
public:
    explicit UniqueOwnedData(Owner* owner) noexcept : owner_(owner) {}
    ~UniqueOwnedData() { reset(); }
    UniqueOwnedData(const UniqueOwnedData&) = delete;
    UniqueOwnedData& operator=(const UniqueOwnedData&) = delete;

    Data* get() const noexcept { return data_; }
    Data* operator->() const noexcept { return data_; }
    explicit operator bool() const noexcept { return data_ != nullptr; }

    void reset() noexcept
    {
        if (Data* old = std::exchange(data_, nullptr)) (owner_->*Release)(old);
    }
    Data** put() noexcept
    {
        reset();
        return &data_;
    }

private:
    Owner* owner_;
    Data* data_ = nullptr;
};

using UniqueTypeAttr = UniqueOwnedData<ITypeInfo, TYPEATTR, &ITypeInfo::ReleaseTypeAttr>;
using UniqueFuncDesc = UniqueOwnedData<ITypeInfo, FUNCDESC, &ITypeInfo::ReleaseFuncDesc>;
using UniqueVarDesc = UniqueOwnedData<ITypeInfo, VARDESC, &ITypeInfo::ReleaseVarDesc>;
using UniqueLibAttr = UniqueOwnedData<ITypeLib, TLIBATTR, &ITypeLib::ReleaseTLibAttr>;

// A variant that is cleared when it goes: what it holds (a string, an
// array, an interface) goes with it.
class UniqueVariant {
public:
    UniqueVariant() noexcept { VariantInit(&value_); }
    ~UniqueVariant() { reset(); }
    UniqueVariant(const UniqueVariant&) = delete;
    UniqueVariant& operator=(const UniqueVariant&) = delete;

    VARIANT* get() noexcept { return &value_; }
    const VARIANT* get() const noexcept { return &value_; }
    VARIANT* operator->() noexcept { return &value_; }
    const VARIANT* operator->() const noexcept { return &value_; }
    void reset() noexcept { detail::ClearVariant(&value_); }

private:
    VARIANT value_;
};

} // namespace brindlemoss
