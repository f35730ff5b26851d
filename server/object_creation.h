// The one creator of every COM object form of ours: allocate, let the form
// finish its own set-up, ask for the interface; an object that fails any
// step is destroyed at once and the caller gets null.
#pragma once

#include <windows.h>

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template <class Form, class = void>
struct HasReadyCheck : std::false_type {};
// A form whose set-up can fail (the class object initialises a lock) says
// whether it is ready through Ready().
template <class Form>
struct HasReadyCheck<Form, std::void_t<decltype(std::declval<const Form&>().Ready())>> : std::true_type {};

template <class Form, class... Arguments>
HRESULT CreateComObject(REFIID iid, void** result, Arguments... arguments) noexcept
{
    if (!result) return E_POINTER;
    *result = nullptr;
    std::unique_ptr<Form> object(new (std::nothrow) Form(arguments...));
    if (!object) return E_OUTOFMEMORY;
    if constexpr (HasReadyCheck<Form>::value) {
        if (!object->Ready()) return E_OUTOFMEMORY;
    }
    const HRESULT hr = object->QueryInterface(iid, result);
    if (hr == S_OK) object.release(); // the reference just handed out owns it now
    return hr;
}
