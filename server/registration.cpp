#include "registration.h"

#include "module_path.h"
#include "registry_script_runner.h"
#include "registry_views.h"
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

// True when a class of `map` is registered below `classesRoot` in the other
// registry view by another file: the library of the other architecture,
// under WoW64.
bool OtherArchitectureRegistered(const CObjectMap& map, HINSTANCE module, HKEY classesRoot)
{
    std::wstring ownPath;
    if (FAILED(brindlemoss::GetModulePath(module, ownPath))) return false;
    for (ObjectMapEntry* entry : map) {
        if (entry && OtherViewRegistersClass(classesRoot, *entry->clsid, ownPath)) return true;
    }
    return false;
}

// What unregistering removes while the other architecture's copy stays
// registered: this view's class and interface keys and this platform's
// subkey of the type library. The programmatic identifiers, AppID and the
// rest of TypeLib are shared by both views, and stay for the other copy.
HRESULT UnregisterOwnView(const CObjectMap& map, HKEY classesRoot)
{
    for (ObjectMapEntry* entry : map) {
        if (!entry) continue;
        const HRESULT hr = RemoveOwnClassKey(classesRoot, *entry->clsid);
        if (FAILED(hr)) return hr;
    }
    return UnregisterTypeLibraryFromOwnView(map.TypeLibraryModule(), classesRoot);
}

} // namespace

HRESULT RegisterServer(const CObjectMap& map, HINSTANCE module, UINT appIdScript, RegistrationScope scope)
{
    SystemDefaultLocale locale;
    ClassesRoot root;
    HRESULT hr = root.Open(scope);
    if (FAILED(hr)) return hr;
    hr = RunRegistryScript(module, appIdScript, true, root.Key());
    if (FAILED(hr)) return hr;
    for (ObjectMapEntry* entry : map) {
        if (!entry) continue;
        hr = entry->updateRegistry(TRUE, root.Key());
        if (FAILED(hr)) return hr;
    }
    return RegisterTypeLibrary(map.TypeLibraryModule(), scope);
}

HRESULT UnregisterServer(const CObjectMap& map, HINSTANCE module, UINT appIdScript, RegistrationScope scope)
{
    SystemDefaultLocale locale;
    ClassesRoot root;
    HRESULT hr = root.Open(scope);
    if (FAILED(hr)) return hr;
    if (OtherArchitectureRegistered(map, module, root.Key())) return UnregisterOwnView(map, root.Key());
    for (ObjectMapEntry* entry : map) {
        if (!entry) continue;
        hr = entry->updateRegistry(FALSE, root.Key());
        if (FAILED(hr)) return hr;
    }
    // A type library that the platform cannot unregister (its key removed
    // by hand) must not keep the application identifier's keys alive: the
    // rest is removed, and the answer is the type library's.
    const HRESULT library = UnregisterTypeLibrary(map.TypeLibraryModule(), root);
    hr = RunRegistryScript(module, appIdScript, false, root.Key());
    return FAILED(library) ? library : hr;
}
