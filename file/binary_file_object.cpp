// The class's creation function and its error-information support.
#include "binary_file.h"

#include "com_object.h"

HRESULT CreateBinaryFileObject(IUnknown* controller, REFIID iid, void** result) noexcept
{
    if (!controller) return CreateStandalone<CBinaryFile>(iid, result);
    // For an aggregate, the controller is passed on together with the requested identifier.
    return CreateAggregated<CBinaryFile>(controller, iid, result);
}

HRESULT STDMETHODCALLTYPE CBinaryFile::InterfaceSupportsErrorInfo(REFIID iid)
{
    static const IID* const kPublishing[] = {&IID_IBinaryFile};
    for (const IID* entry : kPublishing) {
        if (InlineIsEqualGUID(iid, *entry)) return S_OK;
    }
    // S_FALSE is a success code, so callers must compare with S_OK instead of using SUCCEEDED.
    return S_FALSE;
}
