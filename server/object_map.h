// The object map: the creatable classes of the library (here BinaryFile
// alone), each with its class object, made on the first request and kept.
#pragma once

#include "class_factory.h"

#include <atomic>

using UpdateRegistryFunction = HRESULT (*)(BOOL registering) noexcept;
using CreateClassObjectFunction = HRESULT (*)(CreateInstanceFunction, REFIID, void**) noexcept;
using CategoryMapFunction = const void* (*)() noexcept;

struct ObjectMapEntry {
    const CLSID* pclsid;
    UpdateRegistryFunction pfnUpdateRegistry;
    CreateClassObjectFunction pfnGetClassObject;
    CreateInstanceFunction pfnCreateInstance;
    std::atomic<IUnknown*> pCF;  // the kept class object; the map owns one reference
    CategoryMapFunction pfnGetCategoryMap;
};

class CObjectMap {
public:
    CObjectMap(HINSTANCE typeLibraryModule, ObjectMapEntry* const* first, ObjectMapEntry* const* end) noexcept;
    ~CObjectMap() { Term(); }
    CObjectMap(const CObjectMap&) = delete;
    CObjectMap& operator=(const CObjectMap&) = delete;

    bool Initialized() const noexcept { return cbSize != 0; }
    HINSTANCE TypeLibraryModule() const noexcept { return m_hInstTypeLib; }
    ObjectMapEntry* const* begin() const noexcept { return m_ppEntryFirst; }
    ObjectMapEntry* const* end() const noexcept { return m_ppEntryLast; }

    // DllGetClassObject: the class object of `clsid`, asked for `iid`.
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** result) noexcept;

    // Releases the kept class objects and deletes the lock. Runs once.
    void Term() noexcept;

private:
    DWORD cbSize = 0;
    HINSTANCE m_hInstTypeLib;
    ObjectMapEntry* const* m_ppEntryFirst;
    ObjectMapEntry* const* m_ppEntryLast;
    CRITICAL_SECTION m_csObjMap;
};

// The library's own module handle and a lock of its own, guarding nothing.
class CBaseModule {
public:
    CBaseModule() noexcept;
    ~CBaseModule();
    CBaseModule(const CBaseModule&) = delete;
    CBaseModule& operator=(const CBaseModule&) = delete;

    HINSTANCE Instance() const noexcept { return m_hInst; }

private:
    HINSTANCE m_hInst;
    CRITICAL_SECTION m_csResource;
    bool m_csInitialized = false;
};

// The static objects of the library, and whether any of them failed to
// initialise its lock (which fails the load).
CBaseModule& BaseModule() noexcept;
CObjectMap& ObjectMap() noexcept;
bool StartupFailed() noexcept;
void ReportStartupFailure() noexcept;
