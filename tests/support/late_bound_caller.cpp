/*
 * Drives an IDispatch object by method name and keeps what its last exception said. Call maps the
 * name through the cache of IdOf and goes on to Invoke; CallNamed maps the method and its
 * parameter names afresh. Both paths meet in InvokeWith, which makes the actual call and replaces
 * the stored exception code and description.
 */
#include "late_bound_caller.h"

#include "bstr_text.h"
#include "unique_resource.h"

using brindlemoss::UniqueBstr;

HRESULT LateBoundCaller::IdOf(const wchar_t* name, DISPID* id)
{
    const auto found = ids_.find(name);
    if (found != ids_.end()) {
        *id = found->second;
        return S_OK;
    }
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    const HRESULT hr = dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, id);
    // Only successes are kept, so a name that failed is asked for again next time.
    if (SUCCEEDED(hr)) ids_.emplace(name, *id);
    return hr;
}

HRESULT LateBoundCaller::Invoke(DISPID id, std::vector<VARIANT> arguments, VARIANT* result, REFIID iid)
{
    // Invoke takes the arguments last to first.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return InvokeWith(id, DISPATCH_METHOD, parameters, result, iid);
}

HRESULT LateBoundCaller::CallNamed(const wchar_t* method, std::vector<VARIANT> positional, std::vector<Named> named,
                                   VARIANT* result, WORD flags)
{
    // Cleared here because a name that cannot be mapped returns before InvokeWith would overwrite
    // them.
    lastException_ = S_OK;
    lastDescription_.clear();
    std::vector<LPOLESTR> names{const_cast<LPOLESTR>(method)};
    for (const Named& argument : named) names.push_back(const_cast<LPOLESTR>(argument.name));
    std::vector<DISPID> ids(names.size(), DISPID_UNKNOWN);
    const HRESULT hr = dispatch_->GetIDsOfNames(IID_NULL, names.data(), static_cast<UINT>(names.size()),
                                                LOCALE_USER_DEFAULT, ids.data());
    if (FAILED(hr)) return hr;

    std::vector<VARIANT> reversed;
    std::vector<DISPID> namedIds;
    // For positional p1, p2 and named A, B the values become B, A, p2, p1, and namedIds becomes
    // the identifiers of B, A. The two lists must stay in step, as the first cNamedArgs values
    // pair with the identifiers by index.
    for (auto argument = named.rbegin(); argument != named.rend(); ++argument) reversed.push_back(argument->value);
    // Stops one short of the end: ids[0] is the method, not an argument.
    for (auto id = ids.rbegin(); id + 1 != ids.rend(); ++id) namedIds.push_back(*id);
    reversed.insert(reversed.end(), positional.rbegin(), positional.rend());
    DISPPARAMS parameters{reversed.data(), namedIds.empty() ? nullptr : namedIds.data(),
                          static_cast<UINT>(reversed.size()), static_cast<UINT>(namedIds.size())};
    return InvokeWith(ids[0], flags, parameters, result, IID_NULL);
}

HRESULT LateBoundCaller::InvokeWith(DISPID id, WORD flags, DISPPARAMS& parameters, VARIANT* result, REFIID iid)
{
    EXCEPINFO exception{};
    UINT argumentError = 0;
    const HRESULT hr =
        dispatch_->Invoke(id, iid, LOCALE_USER_DEFAULT, flags, &parameters, result, &exception, &argumentError);
    // The caller of Invoke owns the exception's strings; these wrappers free them on return.
    const UniqueBstr source(exception.bstrSource), description(exception.bstrDescription),
        helpFile(exception.bstrHelpFile);
    // A server fills either scode or wCode, so wCode counts only when scode is zero.
    lastException_ = exception.scode ? exception.scode : exception.wCode;
    lastDescription_ = TextOf(description.get());
    return hr;
}

HRESULT LateBoundCaller::Call(const wchar_t* method, std::vector<VARIANT> arguments, VARIANT* result, REFIID iid)
{
    DISPID id = DISPID_UNKNOWN;
    const HRESULT hr = IdOf(method, &id);
    if (FAILED(hr)) return hr;
    return Invoke(id, std::move(arguments), result, iid);
}

VARIANT BstrArgument(BSTR text)
{
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = text;
    return v;
}

VARIANT IntegerArgument(LONG value)
{
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// The callee may write through the pointer, so the referenced variant must outlive the call.
VARIANT ReferenceTo(VARIANT* referenced)
{
    VARIANT v;
    v.vt = VT_BYREF | VT_VARIANT;
    v.pvarVal = referenced;
    return v;
}

VARIANT TypedReferenceTo(VARTYPE type, void* variable)
{
    VARIANT v;
    v.vt = VT_BYREF | type;
    v.byref = variable;
    return v;
}
