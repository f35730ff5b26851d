// The ordered interface map of a COM class: the class lists its interfaces
// as T::Interfaces, and QueryInterface is derived from that list.
#pragma once

#include <windows.h>
#include <unknwn.h>

// One entry of an interface map: the identifier, and the base class of the
// object whose table is handed out for it.
template <const IID* Identifier, class ViewType>
struct InterfaceEntry {
    using View = ViewType;
    template <class T>
    static IUnknown* Match(T* object, REFIID iid) noexcept
    {
        return InlineIsEqualGUID(iid, *Identifier) ? static_cast<View*>(object) : nullptr;
    }
    template <class T>
    static IUnknown* ViewOf(T* object) noexcept
    {
        return static_cast<View*>(object);
    }
};

// The entries that a base of a class serves, in order (see com_class.h).
template <class... Entries>
struct EntryList {};

// The interfaces of a class in the order they are searched; the first
// entry's view is the object's identity and answers IID_IUnknown too.
template <class First, class... Rest>
struct InterfaceMap {
    template <class T>
    static IUnknown* Identity(T* object) noexcept
    {
        return First::ViewOf(object);
    }
    template <class T>
    static IUnknown* Find(T* object, REFIID iid) noexcept
    {
        if (InlineIsEqualGUID(iid, IID_IUnknown)) return Identity(object);
        IUnknown* view = First::Match(object, iid);
        ((view = view ? view : Rest::Match(object, iid)), ...);
        return view;
    }
};

// QueryInterface over T's map: the view found, after AddRef through it.
template <class T>
HRESULT QueryInterfaceMap(T* object, REFIID iid, void** result) noexcept
{
    if (!result) return E_POINTER;
    *result = nullptr;
    IUnknown* view = T::Interfaces::Find(object, iid);
    if (!view) return E_NOINTERFACE;
    view->AddRef();
    *result = view;
    return S_OK;
}
