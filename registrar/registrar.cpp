#include "registrar.h"

#include "interface_boundary.h"
#include "registry_script_executor.h"

#include <vector>

HRESULT CRegistrar::AddReplacement(const wchar_t* name, const wchar_t* value) noexcept
{
    return Add(name, value, brindlemoss::VariableForm::ScriptText);
}

HRESULT CRegistrar::AddLiteral(const wchar_t* name, const wchar_t* value) noexcept
{
    return Add(name, value, brindlemoss::VariableForm::Literal);
}

HRESULT CRegistrar::Add(const wchar_t* name, const wchar_t* value, brindlemoss::VariableForm form) noexcept
{
    if (!name || !value) return E_INVALIDARG;
    return brindlemoss::InterfaceBoundary([&] {
        variables_.Add(name, value, form);
        return S_OK;
    });
}

HRESULT CRegistrar::Run(const wchar_t* script, bool registering) noexcept
{
    if (!script) return E_INVALIDARG;
    return brindlemoss::InterfaceBoundary([&] {
        std::vector<brindlemoss::ScriptRoot> roots;
        const HRESULT parsed = brindlemoss::ParseRegistryScript(script, variables_, roots);
        if (FAILED(parsed)) return parsed;
        for (brindlemoss::ScriptRoot& root : roots) {
            if (root.key == mapping_.scriptRoot) root.key = mapping_.target;
            const HRESULT hr =
                registering ? brindlemoss::RegisterScriptRoot(root) : brindlemoss::UnregisterScriptRoot(root);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    });
}
