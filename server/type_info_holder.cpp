#include "type_info_holder.h"

#include "module.h"
#include "unique_resource.h"

#include <oleauto.h>
#include <wrl/client.h>

#include <cwchar>
#include <memory>
#include <new>

using Microsoft::WRL::ComPtr;

HRESULT CComTypeInfoHolder::EnsureLoaded(LCID lcid) noexcept
{
    if (Loaded()) return S_OK;
    ModuleLockGuard lock;
    HRESULT hr = E_FAIL;
    // Tested again under the lock, because another thread may have loaded the information since
    // Loaded was asked; the lock makes relaxed loads enough.
    if (!info_.load(std::memory_order_relaxed)) {
        ComPtr<ITypeLib> library;
        hr = LoadRegTypeLib(*libid_, major_, minor_, lcid, &library);
        if (SUCCEEDED(hr)) {
            ComPtr<ITypeInfo> info;
            hr = library->GetTypeInfoOfGuid(*iid_, &info);
            if (SUCCEEDED(hr)) {
                info_.store(info.Detach(), std::memory_order_release);
                Module().AddTerminationCallback(&CComTypeInfoHolder::Cleanup, this);
            }
        }
    } else {
        hr = S_OK;
    }
    ITypeInfo* info = info_.load(std::memory_order_relaxed);
    // Also reached when an earlier call loaded the information but left no cache. The result may
    // then be E_OUTOFMEMORY while info_ is set, and callers go on with info_.
    if (info && !nameCache_.load(std::memory_order_relaxed)) hr = LoadNameCache(info);
    return hr;
}

HRESULT CComTypeInfoHolder::LoadNameCache(ITypeInfo* info) noexcept
{
    brindlemoss::UniqueTypeAttr attributes(info);
    if (FAILED(info->GetTypeAttr(attributes.put()))) return S_OK;
    const LONG count = attributes->cFuncs;
    nameCount_ = count;
    if (count == 0) return S_OK;
    std::unique_ptr<NameCacheEntry[]> entries(new (std::nothrow) NameCacheEntry[count]);
    if (!entries) return E_OUTOFMEMORY;
    for (LONG i = 0; i < count; ++i) {
        brindlemoss::UniqueFuncDesc function(info);
        if (FAILED(info->GetFuncDesc(static_cast<UINT>(i), function.put()))) continue;
        BSTR name = nullptr;
        if (SUCCEEDED(info->GetDocumentation(function->memid, &name, nullptr, nullptr, nullptr))) {
            entries[i].name = name; // the cache owns it until Cleanup
            entries[i].length = static_cast<LONG>(SysStringLen(name));
            entries[i].id = function->memid;
        }
        if (function->cParams > mostParameters_) mostParameters_ = function->cParams;
    }
    nameCache_.store(entries.release(), std::memory_order_release);
    return S_OK;
}

void CComTypeInfoHolder::Cleanup(void* argument) noexcept
{
    auto* holder = static_cast<CComTypeInfoHolder*>(argument);
    if (ITypeInfo* info = holder->info_.exchange(nullptr)) info->Release();
    if (NameCacheEntry* entries = holder->nameCache_.exchange(nullptr)) {
        for (LONG i = 0; i < holder->nameCount_; ++i) SysFreeString(entries[i].name);
        delete[] entries;
    }
    holder->nameCount_ = 0;
    holder->mostParameters_ = 0;
}

HRESULT CComTypeInfoHolder::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** result) noexcept
{
    if (result) *result = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    if (!result) return E_POINTER;
    HRESULT hr = S_OK;
    if (!info_.load(std::memory_order_acquire)) hr = EnsureLoaded(lcid);
    if (ITypeInfo* info = info_.load(std::memory_order_acquire)) {
        info->AddRef();
        *result = info;
        hr = S_OK;
    }
    return hr;
}

HRESULT CComTypeInfoHolder::GetIDsOfNames(LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) noexcept
{
    // The type information writes through both arrays without testing them.
    if (!ids) return E_POINTER;
    if (!names || count == 0) return E_INVALIDARG;
    HRESULT hr = S_OK;
    if (!Loaded()) hr = EnsureLoaded(lcid);
    ITypeInfo* info = info_.load(std::memory_order_acquire);
    if (!info) return hr;

    const NameCacheEntry* entries = nameCache_.load(std::memory_order_acquire);
    if (entries && count == 1 && names[0]) {
        const auto length = static_cast<LONG>(std::wcslen(names[0]));
        // Walks backwards, so when functions share a name, such as the get and put of a property,
        // the last one answers. Comparing lengths first keeps wmemcmp inside both strings. A name
        // in different letter case finds no match here and goes on to the type information.
        for (LONG i = nameCount_ - 1; i >= 0; --i) {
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
    // The type information reads both arrays as far as their counts say
    // without testing them.
    if (!parameters) return E_INVALIDARG;
    if (parameters->cArgs > 0 && !parameters->rgvarg) return E_INVALIDARG;
    if (parameters->cNamedArgs > 0 && !parameters->rgdispidNamedArgs) return E_INVALIDARG;
    if (parameters->cNamedArgs > parameters->cArgs) return E_INVALIDARG;
    HRESULT hr = S_OK;
    if (!Loaded()) hr = EnsureLoaded(lcid);
    ITypeInfo* info = info_.load(std::memory_order_acquire);
    if (!info) return hr;
    // More arguments than any method takes cannot be right; the type
    // information would copy that many before it compared the counts.
    if (nameCache_.load(std::memory_order_acquire) && parameters->cArgs > static_cast<UINT>(mostParameters_))
        return DISP_E_BADPARAMCOUNT;
    return info->Invoke(instance, id, flags, parameters, result, exception, argumentError);
}
