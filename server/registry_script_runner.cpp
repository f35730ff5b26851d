#include "registry_script_runner.h"

#include "module.h"
#include "module_path.h"
#include "registrar.h"

#include <string>

using brindlemoss::LastErrorResult;

namespace {

// The script converts like any ANSI text; the registrar reads UTF-16. The
// module is loaded already, so its own handle reaches its resources.
HRESULT LoadScriptText(HINSTANCE module, UINT resourceId, std::wstring& text)
{
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(resourceId), L"REGISTRY");
    if (!resource) return LastErrorResult();
    HGLOBAL loaded = LoadResource(module, resource);
    if (!loaded) return LastErrorResult();
    const DWORD size = SizeofResource(module, resource);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    if (!bytes || size == 0) return LastErrorResult();
    const int units = MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, static_cast<int>(size), nullptr, 0);
    if (units <= 0) return LastErrorResult();
    text.assign(static_cast<std::size_t>(units), L'\0');
    if (MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, static_cast<int>(size), text.data(), units) != units) {
        return LastErrorResult();
    }
    return S_OK;
}

} // namespace

HRESULT RunRegistryScript(HINSTANCE module, UINT resourceId, bool registering, HKEY classesRoot)
{
    CRegistrar registrar;
    HRESULT hr = Module().AddCommonReplacements(registrar);
    if (FAILED(hr)) return hr;

    std::wstring path;
    hr = brindlemoss::GetModulePath(module, path);
    if (FAILED(hr)) return hr;
    hr = registrar.AddLiteral(L"Module", path.c_str());
    if (FAILED(hr)) return hr;

    std::wstring text;
    hr = LoadScriptText(module, resourceId, text);
    if (FAILED(hr)) return hr;
    registrar.MapRoot(HKEY_CLASSES_ROOT, classesRoot);
    return registrar.Run(text.c_str(), registering);
}
