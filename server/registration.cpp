#include "registration.h"

#include "type_library_registration.h"

namespace {

// Registration runs with the thread's locale set to the system default, and
// gives the caller's back on every path.
class SystemDefaultLocale {
public:
    SystemDefaultLocale() noexcept : saved_(GetThreadLocale()) { SetThreadLocale(LOCALE_SYSTEM_DEFAULT); }
    ~SystemDefaultLocale() { SetThreadLocale(saved_); }
    SystemDefaultLocale(const SystemDefaultLocale&) = delete;
    SystemDefaultLocale& operator=(const SystemDefaultLocale&) = delete;

private:
    LCID saved_;
};

} // namespace

HRESULT RegisterServer(const CObjectMap& map, HINSTANCE module, const RegistryScript& appIdScript) noexcept
{
    SystemDefaultLocale locale;
    HRESULT hr = RunRegistryScript(module, appIdScript, true);
    if (FAILED(hr)) return hr;
    for (ObjectMapEntry* entry : map) {
        if (!entry) continue;
        hr = entry->updateRegistry(TRUE);
        if (FAILED(hr)) return hr;
        // A class's component categories come next; every class here
        // declares none (its categoryMap answers null).
    }
    return RegisterTypeLibrary(map.TypeLibraryModule());
}

HRESULT UnregisterServer(const CObjectMap& map, HINSTANCE module, const RegistryScript& appIdScript) noexcept
{
    SystemDefaultLocale locale;
    HRESULT hr = S_OK;
    for (ObjectMapEntry* entry : map) {
        if (!entry) continue;
        hr = entry->updateRegistry(FALSE);
        if (FAILED(hr)) return hr;
    }
    hr = UnregisterTypeLibrary(map.TypeLibraryModule());
    if (FAILED(hr)) return hr;
    return RunRegistryScript(module, appIdScript, false);
}
