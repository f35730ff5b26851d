// The base of every COM object of ours: its reference count (or, in an
// aggregate, the controlling object), and the lookup in its ordered
// interface map.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <climits>

// Plain counts for objects that live in one apartment.
struct CComSingleThreadModel {
    static LONG Increment(LONG* value) noexcept { return ++*value; }
    static LONG Decrement(LONG* value) noexcept { return --*value; }
};

// Atomic counts for objects that every thread of the process shares.
struct CComMultiThreadModel {
    static LONG Increment(LONG* value) noexcept { return InterlockedIncrement(value); }
    static LONG Decrement(LONG* value) noexcept { return InterlockedDecrement(value); }
};

// The count that a destroyed object is left with, so that a late AddRef or
// Release on it cannot bring it back to life.
inline constexpr LONG kDestroyedCount = -(LONG_MAX / 2);

template <class ThreadModel>
class CComObjectRootEx {
public:
    using ThreadingModel = ThreadModel;

protected:
    CComObjectRootEx() noexcept : m_dwRef(0) {}

    ULONG InternalAddRef() noexcept { return static_cast<ULONG>(ThreadModel::Increment(&m_dwRef)); }
    ULONG InternalRelease() noexcept { return static_cast<ULONG>(ThreadModel::Decrement(&m_dwRef)); }

    // A standalone object counts; a contained object names its controller.
    union {
        LONG m_dwRef;
        IUnknown* m_pOuterUnknown;
    };
};

namespace brindlemoss {

// One entry of an interface map: the identifier, and the base class of the
// object whose table is handed out for it.
template <const IID* Identifier, class View>
struct InterfaceEntry {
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

} // namespace brindlemoss
