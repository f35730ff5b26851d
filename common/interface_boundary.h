// The one catch at each interface method and export: no exception leaves
// through a COM table or an exported function.
#pragma once

#include <windows.h>

#include <new>

namespace brindlemoss {

template <class Body>
HRESULT InterfaceBoundary(Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

} // namespace brindlemoss
