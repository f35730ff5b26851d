#include "error_objects.h"

#include "unique_resource.h"

#include <oleauto.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace {

std::wstring Take(BSTR text)
{
    brindlemoss::UniqueBstr owner(text);
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

} // namespace

ErrorObject TakeErrorObject()
{
    ErrorObject error;
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info) return error;
    error.present = true;
    info->GetGUID(&error.guid);
    BSTR text = nullptr;
    info->GetSource(&text);
    error.source = Take(text);
    text = nullptr;
    info->GetDescription(&text);
    error.description = Take(text);
    text = nullptr;
    info->GetHelpFile(&text);
    error.helpFile = Take(text);
    info->GetHelpContext(&error.helpContext);
    return error;
}

void PublishSentinel()
{
    ComPtr<ICreateErrorInfo> create;
    CreateErrorInfo(&create);
    create->SetDescription(const_cast<LPOLESTR>(L"sentinel"));
    ComPtr<IErrorInfo> info;
    create.As(&info);
    SetErrorInfo(0, info.Get());
}

bool IsSentinel(const ErrorObject& error)
{
    return error.present && error.description == L"sentinel";
}
