/*
 * Reads a module's path through a fixed stack buffer, reporting failures as HRESULTs.
 */
#include "module_path.h"

namespace brindlemoss {

namespace {
constexpr DWORD kPathCapacity = MAX_PATH;
} // namespace

HRESULT LastErrorResult() noexcept
{
    const DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

HRESULT GetModulePath(HMODULE module, std::wstring& path)
{
    wchar_t buffer[kPathCapacity];
    // Clears any stale error, which LastErrorResult could otherwise report.
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetModuleFileNameW(module, buffer, kPathCapacity);
    if (length == 0) return LastErrorResult();
    // A length equal to the capacity means a truncated path.
    if (length >= kPathCapacity) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    path.assign(buffer, length);
    return S_OK;
}

} // namespace brindlemoss
