#include "type_library_registration.h"

#include "classes_root.h"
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
    // A dot in a folder name starts no extension: in C:\a.b\server the dot is at 4 and the last
    // back-slash at 6, so the result is 13, the whole length.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return path.size();
    return dot;
}

// The folder of a help file: its path cut after the last back-slash, slash
// or colon.
std::wstring HelpDirectoryOf(const wchar_t* helpFile)
{
    const std::wstring file = helpFile;
    const std::size_t cut = file.find_last_of(L"\\/:");
    // The separator is kept: C:\help\x.chm gives C:\help\, and a bare file name gives an empty
    // string.
    return cut == std::wstring::npos ? std::wstring() : file.substr(0, cut + 1);
}

// A path that the type-library loader takes: the platform reads it into
// buffers of MAX_PATH characters (Wine's loader overran its stack with a
// longer one), and clients load the library again from the path that is
// registered. So a longer path is given in its short form, and refused
// when even that is too long.
HRESULT LoadablePath(const std::wstring& path, std::wstring& loadable)
{
    if (path.size() < MAX_PATH) {
        loadable = path;
        return S_OK;
    }
    wchar_t shortPath[MAX_PATH];
    const DWORD length = GetShortPathNameW(path.c_str(), shortPath, MAX_PATH);
    if (length == 0) return brindlemoss::LastErrorResult();
    if (length >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    loadable.assign(shortPath, length);
    return S_OK;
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
    std::wstring fullPath;
    HRESULT hr = brindlemoss::GetModulePath(module, fullPath);
    if (FAILED(hr)) return hr;
    std::wstring modulePath;
    hr = LoadablePath(fullPath, modulePath);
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

namespace {

// mingw-w64's import library lacks the per-user forms: they are looked up
// in the platform's OLE Automation library, which the server links to.
using RegisterForUserFunction = HRESULT(WINAPI*)(ITypeLib*, OLECHAR*, OLECHAR*);
using UnregisterForUserFunction = HRESULT(WINAPI*)(REFGUID, WORD, WORD, LCID, SYSKIND);

template <class Function>
Function AutomationExport(const char* name) noexcept
{
    const HMODULE automation = GetModuleHandleW(L"oleaut32.dll");
    return automation ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(automation, name))) : nullptr;
}

constexpr HRESULT kNoPerUserRegistration = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);

} // namespace

HRESULT RegisterTypeLibrary(HINSTANCE module, RegistrationScope scope)
{
    ModuleTypeLibrary loaded;
    const HRESULT hr = loaded.Load(module);
    if (FAILED(hr)) return hr;

    UniqueBstr helpFile;
    loaded.library->GetDocumentation(-1, nullptr, nullptr, nullptr, helpFile.put());
    std::wstring helpDirectory;
    if (helpFile) helpDirectory = HelpDirectoryOf(helpFile.get());
    OLECHAR* const helpDirectoryOrNull = helpFile ? const_cast<OLECHAR*>(helpDirectory.c_str()) : nullptr;
    if (scope == RegistrationScope::Machine) {
        return RegisterTypeLib(loaded.library.Get(), loaded.path.get(), helpDirectoryOrNull);
    }
    const auto registerForUser = AutomationExport<RegisterForUserFunction>("RegisterTypeLibForUser");
    if (!registerForUser) return kNoPerUserRegistration;
    return registerForUser(loaded.library.Get(), loaded.path.get(), helpDirectoryOrNull);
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
    // Version 1.10 and locale 1033 give \1.a\409\. The longest result, \ffff.ffff\ffffffff\, is 20
    // units and fits. PlatformName must not give null below, which the caller tests first.
    swprintf(numbers, ARRAYSIZE(numbers), L"\\%x.%x\\%lx\\", attributes.wMajorVerNum, attributes.wMinorVerNum,
             static_cast<unsigned long>(attributes.lcid));
    return std::wstring(L"TypeLib\\") + brindlemoss::RegistryForm(attributes.guid).text + numbers +
        PlatformName(attributes.syskind);
}

// Removes this view's Interface key of every interface that `library`
// describes; keys that are gone already count as removed.
HRESULT RemoveInterfaceKeys(ITypeLib* library, HKEY classesRoot)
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
        const HRESULT hr =
            RemoveOwnKeyTree(classesRoot, std::wstring(L"Interface\\") + brindlemoss::RegistryForm(type->guid).text);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

bool ClassesKeyExists(HKEY classesRoot, const std::wstring& path)
{
    brindlemoss::UniqueHkey key;
    return RegOpenKeyExW(classesRoot, path.c_str(), 0, KEY_QUERY_VALUE, key.put()) == ERROR_SUCCESS;
}

} // namespace

HRESULT UnregisterTypeLibrary(HINSTANCE module, const ClassesRoot& root)
{
    ModuleTypeLibrary loaded;
    HRESULT hr = loaded.Load(module);
    if (FAILED(hr)) return hr;

    brindlemoss::UniqueLibAttr attributes(loaded.library.Get());
    hr = loaded.library->GetLibAttr(attributes.put());
    if (FAILED(hr)) return hr;
    UnregisterForUserFunction unregister = &UnRegisterTypeLib;
    if (root.Scope() == RegistrationScope::User) {
        unregister = AutomationExport<UnregisterForUserFunction>("UnRegisterTypeLibForUser");
        if (!unregister) return kNoPerUserRegistration;
    }
    hr = unregister(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum, attributes->lcid,
                    attributes->syskind);
    if (SUCCEEDED(hr) || !PlatformName(attributes->syskind)) return hr;
    // With the library's key removed by hand (a registry cleaner, a failed
    // uninstaller) the platform finds nothing to unregister and leaves the
    // interfaces' keys behind for ever. They are removed here; the answer
    // stays the platform's, as for a library that was never registered.
    if (ClassesKeyExists(root.Key(), PlatformKeyOf(*attributes.get()))) return hr;
    const HRESULT removed = RemoveInterfaceKeys(loaded.library.Get(), root.Key());
    return FAILED(removed) ? removed : hr;
}

HRESULT UnregisterTypeLibraryFromOwnView(HINSTANCE module, HKEY classesRoot)
{
    ModuleTypeLibrary loaded;
    HRESULT hr = loaded.Load(module);
    if (FAILED(hr)) return hr;
    hr = RemoveInterfaceKeys(loaded.library.Get(), classesRoot);
    if (FAILED(hr)) return hr;

    brindlemoss::UniqueLibAttr attributes(loaded.library.Get());
    hr = loaded.library->GetLibAttr(attributes.put());
    if (FAILED(hr)) return hr;
    if (!PlatformName(attributes->syskind)) return E_UNEXPECTED;
    return RemoveOwnKeyTree(classesRoot, PlatformKeyOf(*attributes.get()));
}
