// IDispatch of a dual interface, served from the interface's own type
// information through the one holder of the process.
#pragma once

#include "interface_map.h"
#include "type_info_holder.h"

template <class Interface, const IID* InterfaceId, const GUID* LibraryId, WORD Major = 1, WORD Minor = 0,
          class Holder = CComTypeInfoHolder>
class IDispatchImpl : public Interface {
public:
    // The dual interface is served under its own identifier and as IDispatch.
    using InterfaceEntries = EntryList<InterfaceEntry<InterfaceId, Interface>, InterfaceEntry<&IID_IDispatch, Interface>>;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        // One type description is on offer, so the count is 1.
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** result) override
    {
        return s_typeInfo.GetTypeInfo(index, lcid, result);
    }
    // The reserved REFIID is dropped here and in Invoke.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override
    {
        return s_typeInfo.GetIDsOfNames(names, count, lcid, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override
    {
        // The cast selects the Interface view of this object, whose method table the type
        // information describes.
        return s_typeInfo.Invoke(static_cast<Interface*>(this), id, lcid, flags, parameters, result, exception,
                                 argumentError);
    }

private:
    static inline Holder s_typeInfo{InterfaceId, LibraryId, Major, Minor};
};
