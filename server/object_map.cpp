#include "object_map.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

CBaseModule::CBaseModule() noexcept : m_hInst(reinterpret_cast<HINSTANCE>(&__ImageBase))
{
    m_csInitialized = InitializeCriticalSectionAndSpinCount(&m_csResource, 0) != FALSE;
    if (!m_csInitialized) ReportStartupFailure();
}

CBaseModule::~CBaseModule()
{
    if (m_csInitialized) DeleteCriticalSection(&m_csResource);
}

CObjectMap::CObjectMap(HINSTANCE typeLibraryModule, ObjectMapEntry* const* first, ObjectMapEntry* const* end) noexcept
    : m_hInstTypeLib(typeLibraryModule), m_ppEntryFirst(first), m_ppEntryLast(end)
{
    if (!InitializeCriticalSectionAndSpinCount(&m_csObjMap, 0)) {
        ReportStartupFailure();
        return;
    }
    cbSize = sizeof(*this);
}

HRESULT CObjectMap::GetClassObject(REFCLSID clsid, REFIID iid, void** result) noexcept
{
    if (!result) return E_POINTER;
    *result = nullptr;
    if (!Initialized()) return E_UNEXPECTED;

    ObjectMapEntry* found = nullptr;
    for (ObjectMapEntry* const* entry = m_ppEntryFirst; entry != m_ppEntryLast && !found; ++entry) {
        if (*entry && (*entry)->pfnGetClassObject && InlineIsEqualGUID(clsid, *(*entry)->pclsid)) found = *entry;
    }
    if (!found) return CLASS_E_CLASSNOTAVAILABLE;

    HRESULT hr = S_OK;
    if (!found->pCF.load(std::memory_order_acquire)) {
        EnterCriticalSection(&m_csObjMap);
        if (!found->pCF.load(std::memory_order_relaxed)) {
            IUnknown* created = nullptr;
            hr = found->pfnGetClassObject(found->pfnCreateInstance, IID_IUnknown, reinterpret_cast<void**>(&created));
            if (created) found->pCF.store(created, std::memory_order_release);
        }
        LeaveCriticalSection(&m_csObjMap);
    }
    if (IUnknown* classObject = found->pCF.load(std::memory_order_acquire)) hr = classObject->QueryInterface(iid, result);
    if (!*result && hr == S_OK) hr = CLASS_E_CLASSNOTAVAILABLE;
    return hr;
}

void CObjectMap::Term() noexcept
{
    if (!Initialized()) return;
    for (ObjectMapEntry* const* entry = m_ppEntryFirst; entry != m_ppEntryLast; ++entry) {
        if (!*entry) continue;
        if (IUnknown* classObject = (*entry)->pCF.exchange(nullptr)) classObject->Release();
    }
    DeleteCriticalSection(&m_csObjMap);
    cbSize = 0;
}
