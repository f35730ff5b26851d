// A DLL of ours (the built Brindlemoss.dll, or a copy of it) loaded as COM
// loads it (LoadLibraryW, then its exports), so that a test sees the module
// as a whole: one class object per load, its lock count through
// DllCanUnloadNow, registration, and what unloading leaves.
#pragma once

#include "registered_type_library.h"

#include "Brindlemoss.h"
#include "unique_resource.h"

#include <windows.h>
#include <wrl/client.h>

#include <string>

class LoadedServer {
public:
    explicit LoadedServer(const std::wstring& path = BuiltDllPath());
    LoadedServer(const LoadedServer&) = delete;
    LoadedServer& operator=(const LoadedServer&) = delete;

    bool Loaded() const;
    HMODULE Module() const { return module_.get(); }
    // Frees the library now; the destructor then does nothing.
    void Unload() { module_.reset(); }

    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** result) const;
    HRESULT CanUnloadNow() const;
    HRESULT Register() const;
    HRESULT Unregister() const;
    // DllInstall, as "regsvr32 [/u] /n /i:<commandLine>" calls it.
    HRESULT Install(bool install, const wchar_t* commandLine) const;

    // The class object, or null (with a test failure) when it cannot be had.
    Microsoft::WRL::ComPtr<IClassFactory> Factory() const;
    // A new standalone object through the class object, asked for `Interface`.
    template <class Interface>
    Microsoft::WRL::ComPtr<Interface> New() const
    {
        Microsoft::WRL::ComPtr<Interface> object;
        CreateInstance(__uuidof(Interface), reinterpret_cast<void**>(object.GetAddressOf()));
        return object;
    }

private:
    void CreateInstance(REFIID iid, void** result) const;

    using GetClassObjectExport = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    using PlainExport = HRESULT(STDAPICALLTYPE*)();
    using InstallExport = HRESULT(STDAPICALLTYPE*)(BOOL, LPCWSTR);

    brindlemoss::UniqueLibrary module_;
    GetClassObjectExport getClassObject_ = nullptr;
    PlainExport canUnloadNow_ = nullptr;
    PlainExport register_ = nullptr;
    PlainExport unregister_ = nullptr;
    InstallExport install_ = nullptr;
};
