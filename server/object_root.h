// The base of every COM object of ours: its reference count, or, in an
// aggregate, the controlling object.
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
    CComObjectRootEx() noexcept : refCount_(0) {}

    ULONG InternalAddRef() noexcept { return static_cast<ULONG>(ThreadModel::Increment(&refCount_)); }
    ULONG InternalRelease() noexcept { return static_cast<ULONG>(ThreadModel::Decrement(&refCount_)); }

    // A standalone object counts; a contained object names its controller.
    union {
        LONG refCount_;
        IUnknown* outerUnknown_;
    };
};
