// DllRegisterServer and DllUnregisterServer: the application identifier's
// script, each class's script, then the type library; removal in the
// opposite order. Nothing is undone across steps.
#include "registration.h"

#include "Brindlemoss.h"

#include "module.h"
#include "object_map.h"
#include "registrar.h"
#include "registry_script_runner.h"
#include "type_library_registration.h"

namespace {

constexpr UINT kAppIdScript = 101;
constexpr UINT kClassScript = 102;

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

HRESULT RunAppIdScript(bool registering) noexcept
{
    const RegistryForm appId(APPID_Brindlemoss);
    const ReplacementPair extra[] = {{L"APPID", appId.text}, {nullptr, nullptr}};
    return RunRegistryScript(kAppIdScript, registering, extra);
}

} // namespace

HRESULT UpdateBinaryFileRegistry(BOOL registering) noexcept
{
    const ReplacementPair none[] = {{nullptr, nullptr}};
    return RunRegistryScript(kClassScript, registering != FALSE, none);
}

HRESULT RegisterServer() noexcept
{
    SystemDefaultLocale locale;
    HRESULT hr = RunAppIdScript(true);
    if (FAILED(hr)) return hr;
    for (ObjectMapEntry* entry : ObjectMap()) {
        if (!entry) continue;
        hr = entry->pfnUpdateRegistry(TRUE);
        if (FAILED(hr)) return hr;
        // The class declares no component categories: nothing to register.
    }
    return RegisterTypeLibrary(ObjectMap().TypeLibraryModule());
}

HRESULT UnregisterServer() noexcept
{
    SystemDefaultLocale locale;
    HRESULT hr = S_OK;
    for (ObjectMapEntry* entry : ObjectMap()) {
        if (!entry) continue;
        hr = entry->pfnUpdateRegistry(FALSE);
        if (FAILED(hr)) return hr;
    }
    hr = UnregisterTypeLibrary(ObjectMap().TypeLibraryModule());
    if (FAILED(hr)) return hr;
    return RunAppIdScript(false);
}
