/*
 * Creates an inner object with this controller as its outer unknown and keeps the inner IUnknown,
 * to which requests for interfaces not answered here are forwarded.
 */
#include "aggregate_controller.h"

#include "binary_file_instance.h"

HRESULT Controller::MakeInner(IClassFactory* factory)
{
    void** inner = reinterpret_cast<void**>(inner_.ReleaseAndGetAddressOf());
    return factory ? factory->CreateInstance(Identity(), IID_IUnknown, inner)
                   : CreateBinaryFile(Identity(), IID_IUnknown, inner);
}

HRESULT STDMETHODCALLTYPE Controller::QueryInterface(REFIID iid, void** result)
{
    if (!result) return E_POINTER;
    if (InlineIsEqualGUID(iid, IID_IUnknown) || InlineIsEqualGUID(iid, IID_IPersist)) {
        *result = static_cast<IPersist*>(this);
        AddRef();
        return S_OK;
    }
    // The inner object is absent before MakeInner and after ReleaseInner; the out pointer must
    // still be nulled, as COM asks of a failed query.
    if (!inner_) {
        *result = nullptr;
        return E_NOINTERFACE;
    }
    return inner_->QueryInterface(iid, result);
}

HRESULT STDMETHODCALLTYPE Controller::GetClassID(CLSID* id)
{
    *id = CLSID_NULL;
    return S_OK;
}
