// The full path of a loaded module, and the result of a failed Windows call.
#pragma once

#include <windows.h>

#include <string>

namespace brindlemoss {

// HRESULT_FROM_WIN32 of the calling thread's last error; E_FAIL when the
// failed call left none.
HRESULT LastErrorResult() noexcept;

// The full path of `module`, however long; HRESULT_FROM_WIN32 of the error
// when it cannot be had. Raises std::bad_alloc when the string cannot be had.
HRESULT GetModulePath(HMODULE module, std::wstring& path);

} // namespace brindlemoss
