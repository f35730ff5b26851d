#include "class_factory.h"

#include "module.h"
#include "object_creation.h"

HRESULT STDMETHODCALLTYPE CComClassFactory::CreateInstance(IUnknown* controller, REFIID iid, void** result)
{
    if (!result) return E_POINTER;
    *result = nullptr;
    // An aggregating caller must ask for IUnknown first, since it needs the inner object's own
    // non-delegating IUnknown to control its lifetime.
    if (controller && !InlineIsEqualGUID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    return createInstance_(controller, iid, result);
}

HRESULT STDMETHODCALLTYPE CComClassFactory::LockServer(BOOL lock)
{
    if (lock) {
        Module().Lock();
    } else {
        Module().Unlock();
    }
    return S_OK;
}

CComObjectCached::CComObjectCached(CreateInstanceFunction createInstance) noexcept
    : CComClassFactory(createInstance)
{
}

CComObjectCached::~CComObjectCached() { refCount_ = kDestroyedCount; }

HRESULT STDMETHODCALLTYPE CComObjectCached::QueryInterface(REFIID iid, void** result)
{
    if (!result) return E_POINTER;
    *result = nullptr;
    if (!InlineIsEqualGUID(iid, IID_IClassFactory) && !InlineIsEqualGUID(iid, IID_IUnknown)) return E_NOINTERFACE;
    AddRef();
    *result = static_cast<IClassFactory*>(this);
    return S_OK;
}

ULONG STDMETHODCALLTYPE CComObjectCached::AddRef()
{
    const ULONG count = InternalAddRef();
    if (count == 2) Module().LockForObject();
    return count;
}

ULONG STDMETHODCALLTYPE CComObjectCached::Release()
{
    const ULONG count = InternalRelease();
    if (count == 0) {
        delete this;
    } else if (count == 1) {
        Module().UnlockForObject();
    }
    return count;
}

HRESULT CreateClassObject(CreateInstanceFunction createInstance, REFIID iid, void** result) noexcept
{
    return CreateComObject<CComObjectCached>(iid, result, createInstance);
}
