/*
 * Runs a registry script stored as a resource of the library, to register or to remove.
 * RunRegistryScript first fills a registrar with the replacements, then has LoadScriptText turn
 * the resource's bytes into UTF-16, and last hands the text to the registrar. The first failure
 * ends the run, so the script is not run unless each replacement before it was accepted.
 */
#include "registry_script_runner.h"

#include "guid_text.h"
#include "module.h"
#include "module_path.h"
#include "registrar.h"
#include "script_quoting.h"
#include "unique_resource.h"

#include <string>

using brindlemoss::LastErrorResult;

namespace {

// The script converts like any ANSI text; the registrar reads UTF-16.
HRESULT LoadScriptText(const std::wstring& libraryPath, UINT resourceId, std::wstring& text)
{
    // Loaded as a data file, for its resources alone.
    brindlemoss::UniqueLibrary library(LoadLibraryExW(libraryPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!library) return LastErrorResult();
    HRSRC resource = FindResourceW(library.get(), MAKEINTRESOURCEW(resourceId), L"REGISTRY");
    if (!resource) return LastErrorResult();
    HGLOBAL loaded = LoadResource(library.get(), resource);
    if (!loaded) return LastErrorResult();
    const DWORD size = SizeofResource(library.get(), resource);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    if (!bytes || size == 0) return LastErrorResult();
    // The first call only measures and the second fills that many units. The length is given, so
    // the resource needs no terminating zero. CP_THREAD_ACP follows the thread's locale, which
    // RegisterServer and UnregisterServer set to the system default beforehand.
    const int units = MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, static_cast<int>(size), nullptr, 0);
    if (units <= 0) return LastErrorResult();
    text.assign(static_cast<std::size_t>(units), L'\0');
    if (MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, static_cast<int>(size), text.data(), units) != units) {
        return LastErrorResult();
    }
    return S_OK;
}

} // namespace

HRESULT RunRegistryScript(HINSTANCE module, const RegistryScript& script, bool registering)
{
    CRegistrar registrar;
    for (std::size_t i = 0; i < script.variableCount; ++i) {
        const ScriptVariable& variable = script.variables[i];
        if (!variable.name || !variable.value) continue;
        const HRESULT hr = registrar.AddReplacement(variable.name, brindlemoss::RegistryForm(*variable.value).text);
        if (FAILED(hr)) return hr;
    }
    HRESULT hr = Module().AddCommonReplacements(registrar);
    if (FAILED(hr)) return hr;

    std::wstring path;
    // One path serves twice: quoted as the value of "Module", and unquoted to open the library's
    // resources.
    hr = brindlemoss::GetModulePath(module, path);
    if (FAILED(hr)) return hr;
    // The script quotes the path.
    hr = registrar.AddReplacement(L"Module", brindlemoss::QuotedForScript(path).c_str());
    if (FAILED(hr)) return hr;

    std::wstring text;
    hr = LoadScriptText(path, script.resourceId, text);
    if (FAILED(hr)) return hr;
    return registrar.Run(text.c_str(), registering);
}
