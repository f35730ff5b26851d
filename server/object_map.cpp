/*
 * Finds a class by its identifier, creates its class object on first demand and hands out
 * interfaces from the kept one. Creation is serialised by the map's lock, while later requests
 * read the atomic pointer without it.
 */
#include "object_map.h"

#include "startup_failure.h"

CObjectMap::CObjectMap(HINSTANCE typeLibraryModule, ObjectMapEntry* const* first, ObjectMapEntry* const* end) noexcept
    : typeLibraryModule_(typeLibraryModule), first_(first), end_(end)
{
    if (!lock_.Initialized()) {
        ReportStartupFailure();
        return;
    }
    size_ = sizeof(*this);
}

HRESULT CObjectMap::GetClassObject(REFCLSID clsid, REFIID iid, void** result) noexcept
{
    if (!result) return E_POINTER;
    *result = nullptr;
    if (!Initialized()) return E_UNEXPECTED;

    ObjectMapEntry* found = nullptr;
    for (ObjectMapEntry* const* entry = first_; entry != end_ && !found; ++entry) {
        if (*entry && (*entry)->createClassObject && InlineIsEqualGUID(clsid, *(*entry)->clsid)) found = *entry;
    }
    if (!found) return CLASS_E_CLASSNOTAVAILABLE;

    HRESULT hr = S_OK;
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees the constructed object.
    if (!found->classObject.load(std::memory_order_acquire)) {
        brindlemoss::CriticalSectionGuard guard(lock_);
        // Checked again under the lock: another thread may have stored the object while this one
        // waited, and a second creation would overwrite its pointer.
        if (!found->classObject.load(std::memory_order_relaxed)) {
            IUnknown* created = nullptr;
            hr = found->createClassObject(found->createInstance, IID_IUnknown, reinterpret_cast<void**>(&created));
            if (created) found->classObject.store(created, std::memory_order_release);
        }
    }
    // The caller's reference comes from this QueryInterface; the map keeps its own. After a failed
    // creation the pointer is still null and hr carries the error.
    if (IUnknown* classObject = found->classObject.load(std::memory_order_acquire)) {
        hr = classObject->QueryInterface(iid, result);
    }
    if (!*result && hr == S_OK) hr = CLASS_E_CLASSNOTAVAILABLE;
    return hr;
}

void CObjectMap::Term() noexcept
{
    if (!Initialized()) return;
    for (ObjectMapEntry* const* entry = first_; entry != end_; ++entry) {
        if (!*entry) continue;
        // The exchange empties the entry before the release, so the map's reference is given back
        // once.
        if (IUnknown* classObject = (*entry)->classObject.exchange(nullptr)) classObject->Release();
    }
    size_ = 0;
}
