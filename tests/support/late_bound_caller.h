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

    // What the exception of the last Invoke carried: its code (0 for none)
    // and its description.
    HRESULT LastExceptionCode() const { return lastException_; }
    const std::wstring& LastDescription() const { return lastDescription_; }

private:
    Microsoft::WRL::ComPtr<IDispatch> dispatch_;
    std::map<std::wstring, DISPID> ids_;
    HRESULT lastException_ = S_OK;
    std::wstring lastDescription_;
};

// Variants that borrow their payload (never cleared by the caller).
VARIANT BstrArgument(BSTR text);
VARIANT IntegerArgument(LONG value);
VARIANT ReferenceTo(VARIANT* referenced);
