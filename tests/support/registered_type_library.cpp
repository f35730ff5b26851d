#include "registered_type_library.h"

#include "Brindlemoss.h"
#include "test_environment.h"

#include <oleauto.h>
#include <wrl/client.h>

HRESULT RegisterBuiltTypeLibrary()
{
    const std::wstring path = BuiltDllPath();
    Microsoft::WRL::ComPtr<ITypeLib> library;
    const HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
    if (FAILED(hr)) return hr;
    return RegisterTypeLib(library.Get(), const_cast<OLECHAR*>(path.c_str()), nullptr);
}

HRESULT UnregisterBuiltTypeLibrary()
{
    return UnRegisterTypeLib(LIBID_BrindlemossLib, 1, 0, 0, SYS_WIN64);
}

ULONG TypeInfoReferences(ITypeInfo* info)
{
    info->AddRef();
    return info->Release();
}
