// The concrete forms of a COM class T: the standalone object, the object
// contained in an aggregate, and the aggregate's inner object, with the
// creators that make them. T lists its interfaces as T::Interfaces and
// leaves IUnknown to these forms.
#pragma once

#include "module.h"
#include "interface_map.h"
#include "object_creation.h"
#include "object_root.h"


// A standalone object: every view's IUnknown acts on its own count, and each
// live object holds one module lock.
template <class T>
class CComObject final : public T {
public:
    CComObject() noexcept { Module().LockForObject(); }
    virtual ~CComObject()
    {
        this->refCount_ = kDestroyedCount;
        Module().UnlockForObject();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** result) override
    {
        return QueryInterfaceMap(static_cast<T*>(this), iid, result);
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
    explicit CComContainedObject(IUnknown* controller) noexcept { this->outerUnknown_ = controller; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** result) override
    {
        return this->outerUnknown_->QueryInterface(iid, result);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return this->outerUnknown_->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return this->outerUnknown_->Release(); }
};

// The inner, non-delegating IUnknown that a controlling object holds: its
// own count, the contained object, and one module lock for the whole.
template <class T>
class CComAggObject final : public IUnknown, public CComObjectRootEx<typename T::ThreadingModel> {
public:
    explicit CComAggObject(IUnknown* controller) noexcept : contained_(controller) { Module().LockForObject(); }
    virtual ~CComAggObject()
    {
        this->refCount_ = kDestroyedCount;
        Module().UnlockForObject();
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
        return QueryInterfaceMap(static_cast<T*>(&contained_), iid, result);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return this->InternalAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG count = this->InternalRelease();
        if (count == 0) delete this;
        return count;
    }

private:
    CComContainedObject<T> contained_;
};

// Makes a standalone T, or T as the inner object of an aggregate controlled
// by `controller`, and asks it for `iid`.
template <class T>
HRESULT CreateStandalone(REFIID iid, void** result) noexcept
{
    return CreateComObject<CComObject<T>>(iid, result);
}
template <class T>
HRESULT CreateAggregated(IUnknown* controller, REFIID iid, void** result) noexcept
{
    return CreateComObject<CComAggObject<T>>(iid, result, controller);
}
