// The class object: makes instances through the creation function of its
// object map entry. One class object serves every thread, so its count is
// atomic; the references that clients hold together hold one module lock.
#pragma once

#include "critical_section.h"
#include "object_root.h"

#include <windows.h>
#include <unknwn.h>

using CreateInstanceFunction = HRESULT (*)(IUnknown* controller, REFIID iid, void** result) noexcept;

class CComClassFactory : public IClassFactory, public CComObjectRootEx<CComMultiThreadModel> {
public:
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* controller, REFIID iid, void** result) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

protected:
    explicit CComClassFactory(CreateInstanceFunction createInstance) noexcept : createInstance_(createInstance) {}

    // Entered by nothing; kept because a failure to initialise it fails the
    // creation with E_OUTOFMEMORY.
    brindlemoss::CriticalSection objectLock_;
    CreateInstanceFunction createInstance_;
};

// The form in which the object map keeps its class object: the map's own
// reference holds no module lock, the first outside reference takes one and
// releasing the last outside reference gives it back.
class CComObjectCached final : public CComClassFactory {
public:
    explicit CComObjectCached(CreateInstanceFunction createInstance) noexcept;
    virtual ~CComObjectCached();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** result) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // False when the object lock could not be initialised.
    bool Ready() const noexcept { return objectLock_.Initialized(); }
};

// Makes a class object for `createInstance` and asks it for `iid`.
HRESULT CreateClassObject(CreateInstanceFunction createInstance, REFIID iid, void** result) noexcept;
