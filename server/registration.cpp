#include "registration.h"

HRESULT UpdateBinaryFileRegistry(BOOL) noexcept { return E_NOTIMPL; }

HRESULT RegisterServer() noexcept { return E_NOTIMPL; }

HRESULT UnregisterServer() noexcept { return E_NOTIMPL; }
