// The object map: the creatable classes of the library, each with its class
// object, made on the first request and kept until the library shuts down.
#pragma once

#include "class_factory.h"
#include "critical_section.h"

#include <atomic>

// Runs the class's registry script with its HKCR blocks below
// `classesRoot` (the machine's classes or the user's); memory exhausted
// raises std::bad_alloc.
using UpdateRegistryFunction = HRESULT (*)(BOOL registering, HKEY classesRoot);
using CreateClassObjectFunction = HRESULT (*)(CreateInstanceFunction, REFIID, void**) noexcept;

struct ObjectMapEntry {
    const CLSID* clsid;
    UpdateRegistryFunction updateRegistry;
    CreateClassObjectFunction createClassObject;
    CreateInstanceFunction createInstance;
    std::atomic<IUnknown*> classObject; // the kept class object; the map owns one reference
};

class CObjectMap {
public:
    CObjectMap(HINSTANCE typeLibraryModule, ObjectMapEntry* const* first, ObjectMapEntry* const* end) noexcept;
    ~CObjectMap() { Term(); }
    CObjectMap(const CObjectMap&) = delete;
    CObjectMap& operator=(const CObjectMap&) = delete;

    bool Initialized() const noexcept { return size_ != 0; }
    HINSTANCE TypeLibraryModule() const noexcept { return typeLibraryModule_; }
    ObjectMapEntry* const* begin() const noexcept { return first_; }
    ObjectMapEntry* const* end() const noexcept { return end_; }

    // DllGetClassObject: the class object of `clsid`, asked for `iid`.
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** result) noexcept;

    // Releases the kept class objects. Runs once; the destructor calls it.
    void Term() noexcept;

private:
    // The record's own size once its lock is initialised, 0 before that and
    // after Term: DllGetClassObject answers E_UNEXPECTED while it is 0.
    DWORD size_ = 0;
    HINSTANCE typeLibraryModule_;
    ObjectMapEntry* const* first_;
    ObjectMapEntry* const* end_;
    brindlemoss::CriticalSection lock_; // guards the creation of class objects
};
