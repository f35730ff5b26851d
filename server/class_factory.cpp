#include "class_factory.h"

#include "module.h"
#include "object_root.h"

#include <new>

HRESULT STDMETHODCALLTYPE CComClassFactory::CreateInstance(IUnknown* controller, REFIID iid, void** result)
{
    if (!result) return E_POINTER;
    *result = nullptr;
    if (controller && !InlineIsEqualGUID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    return m_pfnCreateInstance(controller, iid, result);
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

CComObjectCached::~CComObjectCached()
{
    m_dwRef = kDestroyedCount;
    if (m_objectLockInitialized) DeleteCriticalSection(&m_objectLock);
}

bool CComObjectCached::InitializeObjectLock() noexcept
{
    m_objectLockInitialized = InitializeCriticalSectionAndSpinCount(&m_objectLock, 0) != FALSE;
    return m_objectLockInitialized;
}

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
    if (count == 2) Module().Lock();
    return count;
}

ULONG STDMETHODCALLTYPE CComObjectCached::Release()
{
    const ULONG count = InternalRelease();
    if (count == 0) {
        delete this;
    } else if (count == 1) {
        Module().Unlock();
    }
    return count;
}

HRESULT CreateClassObject(CreateInstanceFunction createInstance, REFIID iid, void** result) noexcept
{
    if (!result) return E_POINTER;
    *result = nullptr;
    CComObjectCached* object = nullptr;
    try {
        object = new (std::nothrow) CComObjectCached(createInstance);
    } catch (...) {
    }
    if (!object) return E_OUTOFMEMORY;
    if (!object->InitializeObjectLock()) {
        delete object;
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = object->QueryInterface(iid, result);
    if (hr != S_OK) delete object;
    return hr;
}
