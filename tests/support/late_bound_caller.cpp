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
    if (SUCCEEDED(hr)) ids_.emplace(name, *id);
    return hr;
}

HRESULT LateBoundCaller::Invoke(DISPID id, std::vector<VARIANT> arguments, VARIANT* result, REFIID iid)
{
    // Invoke takes the arguments last to first.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    EXCEPINFO exception{};
    UINT argumentError = 0;
    const HRESULT hr = dispatch_->Invoke(id, iid, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, result,
                                         &exception, &argumentError);
    const UniqueBstr source(exception.bstrSource), description(exception.bstrDescription),
        helpFile(exception.bstrHelpFile);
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

VARIANT ReferenceTo(VARIANT* referenced)
{
    VARIANT v;
    v.vt = VT_BYREF | VT_VARIANT;
    v.pvarVal = referenced;
    return v;
}
