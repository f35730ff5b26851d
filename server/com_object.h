// The concrete forms of a COM class T: the standalone object, the object
// contained in an aggregate, and the aggregate's inner object, with the
// creators that make them. T lists its interfaces as T::Interfaces and
// leaves IUnknown to these forms.
#pragma once

#include "module.h"
#include "object_root.h"

#include <new>

// A standalone object: every view's IUnknown acts on its own count, and each
// live object holds one module lock.
template <class T>
class CComObject final : public T {
public:
    CComObject() noexcept { Module().Lock(); }
    virtual ~CComObject()
    {
        this->m_dwRef = kDestroyedCount;
        Module().Unlock();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** result) override
    {
        return brindlemoss::QueryInterfaceMap(static_cast<T*>(this), iid, result);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return this->InternalAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG count = this->InternalRelease();
        if (count == 0) delete this;
        return count;
    }
};

// T inside an aggregate: every view's IUnknown is the controlling object's.
template <class T>
class CComContainedObject final : public T {
public:
    explicit CComContainedObject(IUnknown* controller) noexcept { this->m_pOuterUnknown = controller; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** result) override
    {
        return this->m_pOuterUnknown->QueryInterface(iid, result);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return this->m_pOuterUnknown->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return this->m_pOuterUnknown->Release(); }
};

// The inner, non-delegating IUnknown that a controlling object holds: its
// own count, the contained object, and one module lock for the whole.
template <class T>
class CComAggObject final : public IUnknown, public CComObjectRootEx<typename T::ThreadingModel> {
public:
    explicit CComAggObject(IUnknown* controller) noexcept : m_contained(controller) { Module().Lock(); }
    virtual ~CComAggObject()
    {
        this->m_dwRef = kDestroyedCount;
        Module().Unlock();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** result) override
    {
        if (!result) return E_POINTER;
        *result = nullptr;
        if (InlineIsEqualGUID(iid, IID_IUnknown)) {
            AddRef();
            *result = static_cast<IUnknown*>(this);
            return S_OK;
        }
        return brindlemoss::QueryInterfaceMap(static_cast<T*>(&m_contained), iid, result);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return this->InternalAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG count = this->InternalRelease();
        if (count == 0) delete this;
        return count;
    }

private:
    CComContainedObject<T> m_contained;
};

namespace brindlemoss {

// Makes a standalone T and asks it for `iid`; an object that does not offer
// it is destroyed at once.
template <class T>
HRESULT CreateStandalone(REFIID iid, void** result) noexcept
{
    if (!result) return E_POINTER;
    *result = nullptr;
    CComObject<T>* object = nullptr;
    try {
        object = new (std::nothrow) CComObject<T>;
    } catch (...) {
    }
    if (!object) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(iid, result);
    if (hr != S_OK) delete object;
    return hr;
}

// Makes T as the inner object of an aggregate controlled by `controller`.
template <class T>
HRESULT CreateAggregated(IUnknown* controller, REFIID iid, void** result) noexcept
{
    if (!result) return E_POINTER;
    *result = nullptr;
    CComAggObject<T>* object = nullptr;
    try {
        object = new (std::nothrow) CComAggObject<T>(controller);
    } catch (...) {
    }
    if (!object) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(iid, result);
    if (hr != S_OK) delete object;
    return hr;
}

} // namespace brindlemoss
