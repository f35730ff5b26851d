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
        : m_pguid(iid), m_plibid(libid), m_wMajor(major), m_wMinor(minor)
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

    bool Loaded() const noexcept { return m_pInfo.load(std::memory_order_acquire) && m_pMap.load(std::memory_order_acquire); }
    HRESULT EnsureLoaded(LCID lcid) noexcept;
    HRESULT LoadNameCache(ITypeInfo* info) noexcept;
    static void Cleanup(void* holder) noexcept;

    const GUID* m_pguid;
    const GUID* m_plibid;
    WORD m_wMajor;
    WORD m_wMinor;
    std::atomic<ITypeInfo*> m_pInfo{nullptr};
    std::atomic<NameCacheEntry*> m_pMap{nullptr};
    LONG m_nCount = 0;
};
