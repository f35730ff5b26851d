#include "type_info_holder.h"

#include "module.h"

#include <oleauto.h>
#include <wrl/client.h>

#include <cwchar>
#include <new>

using Microsoft::WRL::ComPtr;

HRESULT CComTypeInfoHolder::EnsureLoaded(LCID lcid) noexcept
{
    if (Loaded()) return S_OK;
    ModuleLockGuard lock;
    HRESULT hr = E_FAIL;
    if (!m_pInfo.load(std::memory_order_relaxed)) {
        ComPtr<ITypeLib> library;
        hr = LoadRegTypeLib(*m_plibid, m_wMajor, m_wMinor, lcid, &library);
        if (SUCCEEDED(hr)) {
            ComPtr<ITypeInfo> info;
            hr = library->GetTypeInfoOfGuid(*m_pguid, &info);
            if (SUCCEEDED(hr)) {
                m_pInfo.store(info.Detach(), std::memory_order_release);
                Module().AddTerminationCallback(&CComTypeInfoHolder::Cleanup, this);
            }
        }
    } else {
        hr = S_OK;
    }
    ITypeInfo* info = m_pInfo.load(std::memory_order_relaxed);
    if (info && !m_pMap.load(std::memory_order_relaxed)) hr = LoadNameCache(info);
    return hr;
}

HRESULT CComTypeInfoHolder::LoadNameCache(ITypeInfo* info) noexcept
{
    TYPEATTR* attributes = nullptr;
    if (FAILED(info->GetTypeAttr(&attributes))) return S_OK;
    const LONG count = attributes->cFuncs;
    m_nCount = count;
    if (count == 0) {
        info->ReleaseTypeAttr(attributes);
        return S_OK;
    }
    auto* entries = new (std::nothrow) NameCacheEntry[count];
    if (!entries) {
        info->ReleaseTypeAttr(attributes);
        return E_OUTOFMEMORY;
    }
    for (LONG i = 0; i < count; ++i) {
        FUNCDESC* function = nullptr;
        if (FAILED(info->GetFuncDesc(static_cast<UINT>(i), &function))) continue;
        BSTR name = nullptr;
        if (SUCCEEDED(info->GetDocumentation(function->memid, &name, nullptr, nullptr, nullptr))) {
            entries[i].name = name;
            entries[i].length = static_cast<LONG>(SysStringLen(name));
            entries[i].id = function->memid;
        }
        info->ReleaseFuncDesc(function);
    }
    m_pMap.store(entries, std::memory_order_release);
    info->ReleaseTypeAttr(attributes);
    return S_OK;
}

void CComTypeInfoHolder::Cleanup(void* argument) noexcept
{
    auto* holder = static_cast<CComTypeInfoHolder*>(argument);
    if (ITypeInfo* info = holder->m_pInfo.exchange(nullptr)) info->Release();
    if (NameCacheEntry* entries = holder->m_pMap.exchange(nullptr)) {
        for (LONG i = 0; i < holder->m_nCount; ++i) SysFreeString(entries[i].name);
        delete[] entries;
    }
    holder->m_nCount = 0;
}

HRESULT CComTypeInfoHolder::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** result) noexcept
{
    if (index != 0) return DISP_E_BADINDEX;
    if (!result) return E_POINTER;
    *result = nullptr;
    HRESULT hr = S_OK;
    if (!m_pInfo.load(std::memory_order_acquire)) hr = EnsureLoaded(lcid);
    if (ITypeInfo* info = m_pInfo.load(std::memory_order_acquire)) {
        info->AddRef();
        *result = info;
        hr = S_OK;
    }
    return hr;
}

HRESULT CComTypeInfoHolder::GetIDsOfNames(LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) noexcept
{
    HRESULT hr = S_OK;
    if (!Loaded()) hr = EnsureLoaded(lcid);
    ITypeInfo* info = m_pInfo.load(std::memory_order_acquire);
    if (!info) return hr;

    const NameCacheEntry* entries = m_pMap.load(std::memory_order_acquire);
    if (entries && count == 1 && names && names[0] && ids) {
        const auto length = static_cast<LONG>(std::wcslen(names[0]));
        for (LONG i = m_nCount - 1; i >= 0; --i) {
            const NameCacheEntry& entry = entries[i];
            if (entry.name && entry.length == length && std::wmemcmp(entry.name, names[0], length) == 0) {
                ids[0] = entry.id;
                return S_OK;
            }
        }
    }
    return info->GetIDsOfNames(names, count, ids);
}

HRESULT CComTypeInfoHolder::Invoke(IDispatch* instance, DISPID id, LCID lcid, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) noexcept
{
    HRESULT hr = S_OK;
    if (!Loaded()) hr = EnsureLoaded(lcid);
    ITypeInfo* info = m_pInfo.load(std::memory_order_acquire);
    if (!info) return hr;
    return info->Invoke(instance, id, flags, parameters, result, exception, argumentError);
}
