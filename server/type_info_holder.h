// The type information behind IDispatch, loaded once per process from the
// registered type library and kept until the module shuts down, with a cache
// that answers one-name lookups without calling into it.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <atomic>

class CComTypeInfoHolder {
public:
    constexpr CComTypeInfoHolder(const GUID* iid, const GUID* libid, WORD major, WORD minor) noexcept
        : iid_(iid), libid_(libid), major_(major), minor_(minor)
    {
    }

    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** result) noexcept;
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) noexcept;
    HRESULT Invoke(IDispatch* instance, DISPID id, LCID lcid, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) noexcept;

private:
    struct NameCacheEntry {
        BSTR name = nullptr;
        LONG length = 0;
        DISPID id = DISPID_UNKNOWN;
    };

    bool Loaded() const noexcept
    {
        return info_.load(std::memory_order_acquire) && nameCache_.load(std::memory_order_acquire);
    }
    HRESULT EnsureLoaded(LCID lcid) noexcept;
    HRESULT LoadNameCache(ITypeInfo* info) noexcept;
    // The module's termination callback: releases the information and the cache.
    static void Cleanup(void* holder) noexcept;

    const GUID* iid_;
    const GUID* libid_;
    WORD major_;
    WORD minor_;
    std::atomic<ITypeInfo*> info_{nullptr};
    std::atomic<NameCacheEntry*> nameCache_{nullptr};
    LONG nameCount_ = 0;
    // The most parameters that a method of the interface declares.
    SHORT mostParameters_ = 0;
};
