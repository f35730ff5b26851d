#include "type_library_registration.h"

#include "guid_text.h"
#include "module_path.h"
#include "registry_views.h"
#include "unique_resource.h"

#include <oleauto.h>
#include <wrl/client.h>

using brindlemoss::UniqueBstr;
using Microsoft::WRL::ComPtr;

namespace {

// Where the extension starts: the last '.' after the last back-slash, or
// the end of the path.
std::size_t ExtensionStart(const std::wstring& path)
{
    const std::size_t dot = path.rfind(L'.');
    const std::size_t slash = path.rfind(L'\\');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return path.size();
    return dot;
}

// The folder of a help file: its path cut after the last back-slash, slash
// or colon.
std::wstring HelpDirectoryOf(const wchar_t* helpFile)
{
    const std::wstring file = helpFile;
    const std::size_t cut = file.find_last_of(L"\\/:");
    return cut == std::wstring::npos ? std::wstring() : file.substr(0, cut + 1);
}

// The module's type library and the path it was loaded from.
struct ModuleTypeLibrary {
    HRESULT Load(HINSTANCE module)
    {
        return LoadModuleTypeLibrary(module, &library, path.put());
    }
    ComPtr<ITypeLib> library;
    UniqueBstr path;
};

} // namespace

HRESULT LoadModuleTypeLibrary(HINSTANCE module, ITypeLib** library, BSTR* path)
{
    if (!library || !path) return E_POINTER;
    *library = nullptr;
    *path = nullptr;
    std::wstring modulePath;
    HRESULT hr = brindlemoss::GetModulePath(module, modulePath);
    if (FAILED(hr)) return hr;

    ComPtr<ITypeLib> loaded;
    std::wstring loadedFrom = modulePath;
    hr = LoadTypeLib(loadedFrom.c_str(), &loaded);
    if (FAILED(hr)) {
        loadedFrom = modulePath.substr(0, ExtensionStart(modulePath)) + L".tlb";
        if (loadedFrom.size() >= MAX_PATH) return E_FAIL;
        hr = LoadTypeLib(loadedFrom.c_str(), &loaded);
        if (FAILED(hr)) return hr;
    }
    UniqueBstr loadedPath(SysAllocString(loadedFrom.c_str()));
    if (!loadedPath) return E_OUTOFMEMORY;
    *library = loaded.Detach();
    *path = loadedPath.release();
    return hr;
}

HRESULT RegisterTypeLibrary(HINSTANCE module)
{
    ModuleTypeLibrary loaded;
    const HRESULT hr = loaded.Load(module);
    if (FAILED(hr)) return hr;

    UniqueBstr helpFile;
    loaded.library->GetDocumentation(-1, nullptr, nullptr, nullptr, helpFile.put());
    std::wstring helpDirectory;
    if (helpFile) helpDirectory = HelpDirectoryOf(helpFile.get());
    return RegisterTypeLib(loaded.library.Get(), loaded.path.get(),
                           helpFile ? const_cast<OLECHAR*>(helpDirectory.c_str()) : nullptr);
}

namespace {

const wchar_t* PlatformName(SYSKIND system)
{
    switch (system) {
    case SYS_WIN16: return L"win16";
    case SYS_WIN32: return L"win32";
    case SYS_WIN64: return L"win64";
    default: return nullptr;
    }
}

// TypeLib\{LIBID}\<major>.<minor>\<lcid>\<platform>, the numbers in
// hexadecimal, as the registration writes them.
std::wstring PlatformKeyOf(const TLIBATTR& attributes)
{
    wchar_t numbers[64];
    swprintf(numbers, ARRAYSIZE(numbers), L"\\%x.%x\\%lx\\", attributes.wMajorVerNum, attributes.wMinorVerNum,
             static_cast<unsigned long>(attributes.lcid));
    return std::wstring(L"TypeLib\\") + brindlemoss::RegistryForm(attributes.guid).text + numbers +
        PlatformName(attributes.syskind);
}

// Removes this view's Interface key of every interface that `library`
// describes; keys that are gone already count as removed.
HRESULT RemoveInterfaceKeys(ITypeLib* library)
{
    const UINT count = library->GetTypeInfoCount();
    for (UINT i = 0; i < count; ++i) {
        TYPEKIND kind = TKIND_MAX;
        if (FAILED(library->GetTypeInfoType(i, &kind))) continue;
        if (kind != TKIND_INTERFACE && kind != TKIND_DISPATCH) continue;
        ComPtr<ITypeInfo> info;
        if (FAILED(library->GetTypeInfo(i, &info))) continue;
        brindlemoss::UniqueTypeAttr type(info.Get());
        if (FAILED(info->GetTypeAttr(type.put()))) continue;
        const HRESULT hr = RemoveOwnKeyTree(std::wstring(L"Interface\\") + brindlemoss::RegistryForm(type->guid).text);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

bool ClassesKeyExists(const std::wstring& path)
{
    brindlemoss::UniqueHkey key;
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, key.put()) == ERROR_SUCCESS;
}

} // namespace

HRESULT UnregisterTypeLibrary(HINSTANCE module)
{
    ModuleTypeLibrary loaded;
    HRESULT hr = loaded.Load(module);
    if (FAILED(hr)) return hr;

    brindlemoss::UniqueLibAttr attributes(loaded.library.Get());
    hr = loaded.library->GetLibAttr(attributes.put());
    if (FAILED(hr)) return hr;
    hr = UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum, attributes->lcid,
                           attributes->syskind);
    if (SUCCEEDED(hr) || !PlatformName(attributes->syskind)) return hr;
    // With the library's key removed by hand (a registry cleaner, a failed
    // uninstaller) the platform finds nothing to unregister and leaves the
    // interfaces' keys behind for ever. They are removed here; the answer
    // stays the platform's, as for a library that was never registered.
    if (ClassesKeyExists(PlatformKeyOf(*attributes.get()))) return hr;
    const HRESULT removed = RemoveInterfaceKeys(loaded.library.Get());
    return FAILED(removed) ? removed : hr;
}

HRESULT UnregisterTypeLibraryFromOwnView(HINSTANCE module)
{
    ModuleTypeLibrary loaded;
    HRESULT hr = loaded.Load(module);
    if (FAILED(hr)) return hr;
    hr = RemoveInterfaceKeys(loaded.library.Get());
    if (FAILED(hr)) return hr;

    brindlemoss::UniqueLibAttr attributes(loaded.library.Get());
    hr = loaded.library->GetLibAttr(attributes.put());
    if (FAILED(hr)) return hr;
    if (!PlatformName(attributes->syskind)) return E_UNEXPECTED;
    return RemoveOwnKeyTree(PlatformKeyOf(*attributes.get()));
}
