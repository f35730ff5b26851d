// The class object: makes instances through the creation function of its
// object map entry. One class object serves every thread, so its count is
// atomic; the references that clients hold together hold one module lock.
#pragma once

#include "object_root.h"

#include <windows.h>
#include <unknwn.h>

using CreateInstanceFunction = HRESULT (*)(IUnknown* controller, REFIID iid, void** result) noexcept;

class CComClassFactory : public IClassFactory, public CComObjectRootEx<CComMultiThreadModel> {
public:
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* controller, REFIID iid, void** result) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

protected:
    explicit CComClassFactory(CreateInstanceFunction createInstance) noexcept : m_pfnCreateInstance(createInstance) {}

    CRITICAL_SECTION m_objectLock;
    bool m_objectLockInitialized = false;
    CreateInstanceFunction m_pfnCreateInstance;
};

// The form in which the object map keeps its class object: the map's own
// reference holds no module lock, the first outside reference takes one and
// releasing the last outside reference gives it back.
class CComObjectCached final : public CComClassFactory {
public:
    explicit CComObjectCached(CreateInstanceFunction createInstance) noexcept;
    virtual ~CComObjectCached();

    // False when the object lock could not be initialised.
    bool InitializeObjectLock() noexcept;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** result) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
};

// Makes a class object for `createInstance` and asks it for `iid`.
HRESULT CreateClassObject(CreateInstanceFunction createInstance, REFIID iid, void** result) noexcept;
