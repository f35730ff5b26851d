// IObjectSafety: the safety options that a host enables on the object, one
// value for the whole object whichever interface a call names.
#pragma once

#include "interface_map.h"

#include <windows.h>
#include <objsafe.h>
#include <wrl/client.h>

template <class T, DWORD Supported>
class IObjectSafetyImpl : public IObjectSafety {
public:
    using InterfaceEntries = EntryList<InterfaceEntry<&IID_IObjectSafety, IObjectSafety>>;

    HRESULT STDMETHODCALLTYPE GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) override
    {
        if (!supported || !enabled) return E_POINTER;
        Microsoft::WRL::ComPtr<IUnknown> offered;
        const HRESULT hr = Identity()->QueryInterface(iid, reinterpret_cast<void**>(offered.GetAddressOf()));
        if (FAILED(hr)) {
            *supported = 0;
            *enabled = 0;
            return hr;
        }
        *supported = Supported;
        *enabled = currentSafety_;
        return hr;
    }

    HRESULT STDMETHODCALLTYPE SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) override
    {
        Microsoft::WRL::ComPtr<IUnknown> offered;
        if (FAILED(Identity()->QueryInterface(iid, reinterpret_cast<void**>(offered.GetAddressOf())))) {
            return E_NOINTERFACE;
        }
        if (mask & ~Supported) return E_FAIL;
        currentSafety_ = (currentSafety_ & ~mask) | (enabled & mask);
        return S_OK;
    }

protected:
    DWORD SafetyOptions() const noexcept { return currentSafety_; }

private:
    // The object's identity view: its QueryInterface is the controlling
    // object's when the object is aggregated.
    IUnknown* Identity() noexcept { return T::Interfaces::Identity(static_cast<T*>(this)); }

    DWORD currentSafety_ = 0;
};
