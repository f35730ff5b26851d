// The built Brindlemoss.dll loaded as COM loads it (LoadLibraryW, then its
// exports), so that a test sees the module as a whole: one class object per
// load, its lock count through DllCanUnloadNow, and what unloading leaves.
#pragma once

#include "Brindlemoss.h"
#include "loaded_server.h"

#include <windows.h>
#include <oaidl.h>
#include <wrl/client.h>

#include <map>
#include <string>
#include <vector>


// Late-bound calls by name, as a script host makes them: GetIDsOfNames,
// then Invoke with the arguments in their natural order.
class LateBoundCaller {
public:
    explicit LateBoundCaller(Microsoft::WRL::ComPtr<IDispatch> dispatch) : dispatch_(std::move(dispatch)) {}

    HRESULT Call(const wchar_t* method, std::vector<VARIANT> arguments, VARIANT* result = nullptr);
    // The code that an exception of the last call carried (0 for none).
    HRESULT LastExceptionCode() const { return lastException_; }

private:
    Microsoft::WRL::ComPtr<IDispatch> dispatch_;
    std::map<std::wstring, DISPID> ids_;
    HRESULT lastException_ = S_OK;
};

// Variants that borrow their payload (never cleared by the caller).
VARIANT BstrArgument(BSTR text);
VARIANT IntegerArgument(LONG value);
VARIANT ReferenceTo(VARIANT* referenced);

// The process's private memory: PrivateUsage of GetProcessMemoryInfo, or
// where the platform leaves it unset (Wine), the committed private regions.
SIZE_T PrivateBytes();

DWORD HandleCount();
