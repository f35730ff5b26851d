#include "registry_script_runner.h"

#include "interface_boundary.h"
#include "module.h"
#include "object_map.h"
#include "registrar.h"

#include <memory>
#include <vector>

namespace {

constexpr DWORD kPathCapacity = MAX_PATH;

// A module loaded as a data file, for its resources alone.
struct LibraryFreer {
    void operator()(HMODULE module) const noexcept { FreeLibrary(module); }
};
using UniqueLibrary = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryFreer>;

HRESULT LastError() noexcept
{
    const DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// The script converts like any ANSI text; the registrar reads UTF-16.
HRESULT LoadScriptText(const std::wstring& libraryPath, UINT resourceId, std::wstring& text)
{
    UniqueLibrary library(LoadLibraryExW(libraryPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!library) return LastError();
    HRSRC resource = FindResourceW(library.get(), MAKEINTRESOURCEW(resourceId), L"REGISTRY");
    if (!resource) return LastError();
    HGLOBAL loaded = LoadResource(library.get(), resource);
    if (!loaded) return LastError();
    const DWORD size = SizeofResource(library.get(), resource);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    if (!bytes || size == 0) return LastError();
    const int units = MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, static_cast<int>(size), nullptr, 0);
    if (units <= 0) return LastError();
    text.assign(static_cast<std::size_t>(units), L'\0');
    if (MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, static_cast<int>(size), text.data(), units) != units) {
        return LastError();
    }
    return S_OK;
}

} // namespace

HRESULT GetModulePath(HMODULE module, std::wstring& path) noexcept
{
    wchar_t buffer[kPathCapacity];
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetModuleFileNameW(module, buffer, kPathCapacity);
    if (length == 0) return LastError();
    if (length >= kPathCapacity) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    return brindlemoss::InterfaceBoundary([&] {
        path.assign(buffer, length);
        return S_OK;
    });
}

HRESULT RunRegistryScript(UINT resourceId, bool registering, const ReplacementPair* extra) noexcept
{
    return brindlemoss::InterfaceBoundary([&]() -> HRESULT {
        CRegistrar registrar;
        for (const ReplacementPair* pair = extra; pair && pair->name; ++pair) {
            if (!pair->value) continue;
            const HRESULT hr = registrar.AddReplacement(pair->name, pair->value);
            if (FAILED(hr)) return hr;
        }
        HRESULT hr = Module().AddCommonReplacements(registrar);
        if (FAILED(hr)) return hr;

        std::wstring path;
        hr = GetModulePath(BaseModule().Instance(), path);
        if (FAILED(hr)) return hr;
        // The script quotes the path; its own quotes stand doubled there.
        std::wstring quoted;
        for (const wchar_t c : path) {
            quoted += c;
            if (c == L'\'') quoted += c;
        }
        hr = registrar.AddReplacement(L"Module", quoted.c_str());
        if (FAILED(hr)) return hr;

        std::wstring script;
        hr = LoadScriptText(path, resourceId, script);
        if (FAILED(hr)) return hr;
        return registrar.Run(script.c_str(), registering);
    });
}
