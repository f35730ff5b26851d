// A controlling object of the test's own, for aggregation: it answers
// IUnknown and IPersist itself, counts its own references, and passes every
// other request to its inner object.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <wrl/client.h>

class Controller final : public IPersist {
public:
    Controller() = default;
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Makes the inner object, asked for its IUnknown: through `factory`, or
    // without one through the class object of the program's server.
    HRESULT MakeInner(IClassFactory* factory = nullptr);
    IUnknown* Inner() const { return inner_.Get(); }
    // Gives the inner object up: what its Release answers (0 once it went).
    ULONG ReleaseInner() { return inner_.Reset(); }
    // The controller's own count, which the inner object's views move.
    ULONG References() const { return count_; }
    IUnknown* Identity() { return static_cast<IPersist*>(this); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** result) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
    // The controller lives on the test's stack: its count only shows.
    ULONG STDMETHODCALLTYPE Release() override { return --count_; }
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override;

private:
    ULONG count_ = 1;
    Microsoft::WRL::ComPtr<IUnknown> inner_;
};
