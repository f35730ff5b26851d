// Late-bound calls by name, as a script host makes them: GetIDsOfNames,
// then Invoke with the arguments in their natural order.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <wrl/client.h>

#include <map>
#include <string>
#include <vector>

class LateBoundCaller {
public:
    explicit LateBoundCaller(Microsoft::WRL::ComPtr<IDispatch> dispatch) : dispatch_(std::move(dispatch)) {}

    // GetIDsOfNames of one name, kept for the next call of the same name.
    HRESULT IdOf(const wchar_t* name, DISPID* id);
    // Invoke of `id` as a method.
    HRESULT Invoke(DISPID id, std::vector<VARIANT> arguments, VARIANT* result = nullptr, REFIID iid = IID_NULL);
    // Both: a name that cannot be mapped answers GetIDsOfNames' code.
    HRESULT Call(const wchar_t* method, std::vector<VARIANT> arguments, VARIANT* result = nullptr,
                 REFIID iid = IID_NULL);

    // A call as a host builds it from a line of source: `positional` as
    // written, then `named` by the type library's parameter names, mapped
    // in one GetIDsOfNames together with the method's name. Invoke gets the
    // whole list last to first, so the named ones lead, in the order that
    // rgdispidNamedArgs gives their identifiers. A name that cannot be
    // mapped answers GetIDsOfNames' code.
    struct Named {
        const wchar_t* name;
        VARIANT value;
    };
    HRESULT CallNamed(const wchar_t* method, std::vector<VARIANT> positional, std::vector<Named> named,
                      VARIANT* result = nullptr, WORD flags = DISPATCH_METHOD);

    // What the exception of the last Invoke carried: its code (0 for none)
    // and its description.
    HRESULT LastExceptionCode() const { return lastException_; }
    const std::wstring& LastDescription() const { return lastDescription_; }

private:
    HRESULT InvokeWith(DISPID id, WORD flags, DISPPARAMS& parameters, VARIANT* result, REFIID iid);

    Microsoft::WRL::ComPtr<IDispatch> dispatch_;
    std::map<std::wstring, DISPID> ids_;
    HRESULT lastException_ = S_OK;
    std::wstring lastDescription_;
};

// Variants that borrow their payload (never cleared by the caller).
VARIANT BstrArgument(BSTR text);
VARIANT IntegerArgument(LONG value);
VARIANT ReferenceTo(VARIANT* referenced);
// VT_BYREF | `type`, pointing at a typed variable of the caller.
VARIANT TypedReferenceTo(VARTYPE type, void* variable);
