#include "loaded_server.h"

#include "export_of.h"

#include <gtest/gtest.h>

using Microsoft::WRL::ComPtr;

LoadedServer::LoadedServer(const std::wstring& path) : module_(LoadLibraryW(path.c_str()))
{
    if (!module_) return;
    getClassObject_ = ExportOf<GetClassObjectExport>(module_.get(), "DllGetClassObject");
    canUnloadNow_ = ExportOf<PlainExport>(module_.get(), "DllCanUnloadNow");
    register_ = ExportOf<PlainExport>(module_.get(), "DllRegisterServer");
    unregister_ = ExportOf<PlainExport>(module_.get(), "DllUnregisterServer");
    install_ = ExportOf<InstallExport>(module_.get(), "DllInstall");
}

bool LoadedServer::Loaded() const
{
    return module_ && getClassObject_ && canUnloadNow_ && register_ && unregister_ && install_;
}

HRESULT LoadedServer::GetClassObject(REFCLSID clsid, REFIID iid, void** result) const
{
    return getClassObject_(clsid, iid, result);
}

HRESULT LoadedServer::CanUnloadNow() const { return canUnloadNow_(); }
HRESULT LoadedServer::Register() const { return register_(); }
HRESULT LoadedServer::Unregister() const { return unregister_(); }
HRESULT LoadedServer::Install(bool install, const wchar_t* commandLine) const
{
    return install_(install ? TRUE : FALSE, commandLine);
}

ComPtr<IClassFactory> LoadedServer::Factory() const
{
    ComPtr<IClassFactory> factory;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_EQ(GetClassObject(CLSID_BinaryFile, IID_IClassFactory, reinterpret_cast<void**>(factory.GetAddressOf())),
              S_OK);
    return factory;
}

void LoadedServer::CreateInstance(REFIID iid, void** result) const
{
    *result = nullptr;
    ComPtr<IClassFactory> factory = Factory();
    if (factory) {
        EXPECT_EQ(factory->CreateInstance(nullptr, iid, result), S_OK);
    }
}
