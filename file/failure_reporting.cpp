#include "failure_reporting.h"

#include <oleauto.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

HRESULT ReportFailure(HRESULT code, const wchar_t* message) noexcept
{
    ComPtr<ICreateErrorInfo> create;
    HRESULT hr = CreateErrorInfo(&create);
    if (FAILED(hr)) return hr;
    hr = create->SetGUID(CLSID_BinaryFile);
    if (FAILED(hr)) return hr;
    hr = create->SetSource(const_cast<LPOLESTR>(kErrorSource));
    if (FAILED(hr)) return hr;
    hr = create->SetDescription(const_cast<LPOLESTR>(message));
    if (FAILED(hr)) return hr;

    ComPtr<IErrorInfo> info;
    hr = create.As(&info);
    create.Reset();
    if (FAILED(hr)) return hr;

    // The thread keeps its own reference, so releasing info on return is harmless.
    SetErrorInfo(0, info.Get());
    return code;
}

void ClearErrorObject() noexcept { SetErrorInfo(0, nullptr); }
