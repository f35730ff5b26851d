// The exported functions of the in-process server and the loader's entry
// point.
#include "class_table.h"
#include "interface_boundary.h"
#include "module.h"
#include "module_state.h"
#include "registration.h"
#include "resource_ids.h"
#include "startup_failure.h"
#include "runtime_thread_detach.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        // A lock that the static objects could not initialise fails the load.
        if (StartupFailed()) return FALSE;
        DetachRuntimeFromThisThread(module);
        return TRUE;
    }
    // Freed while the process goes on (a null reserved pointer), not at its end.
    if (reason == DLL_PROCESS_DETACH && !reserved) DetachRuntimeFromThisThread(module);
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** result)
{
    return brindlemoss::InterfaceBoundary([&] { return ObjectMap().GetClassObject(clsid, iid, result); });
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    return Module().CanUnload() ? S_OK : S_FALSE;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer()
{
    return brindlemoss::InterfaceBoundary([] {
        return RegisterServer(ObjectMap(), BaseModule().Instance(), IDR_APPID_REGISTRY_SCRIPT,
                              RegistrationScope::Machine);
    });
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    return brindlemoss::InterfaceBoundary([] {
        return UnregisterServer(ObjectMap(), BaseModule().Instance(), IDR_APPID_REGISTRY_SCRIPT,
                                RegistrationScope::Machine);
    });
}

// "regsvr32 /n /i:user" and "regsvr32 /u /n /i:user": registration for the
// current user alone, which needs no administrator's rights. Any other
// command line is refused before anything is touched.
extern "C" HRESULT STDAPICALLTYPE DllInstall(BOOL install, LPCWSTR commandLine)
{
    if (!IsUserCommandLine(commandLine)) return E_INVALIDARG;
    return brindlemoss::InterfaceBoundary([install] {
        return install ? RegisterServer(ObjectMap(), BaseModule().Instance(), IDR_APPID_REGISTRY_SCRIPT,
                                        RegistrationScope::User)
                       : UnregisterServer(ObjectMap(), BaseModule().Instance(), IDR_APPID_REGISTRY_SCRIPT,
                                          RegistrationScope::User);
    });
}
