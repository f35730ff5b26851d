#include "module_path.h"

#include <utility>

namespace brindlemoss {

namespace {
// Long enough for most paths at the first call; a longer one grows it.
constexpr DWORD kFirstCapacity = MAX_PATH;
// Windows' paths end at 32,767 characters.
constexpr DWORD kLongestPath = 32768;
} // namespace

HRESULT LastErrorResult() noexcept
{
    const DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

HRESULT GetModulePath(HMODULE module, std::wstring& path)
{
    std::wstring buffer;
    for (DWORD capacity = kFirstCapacity; capacity <= kLongestPath; capacity *= 2) {
        buffer.resize(capacity);
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetModuleFileNameW(module, buffer.data(), capacity);
        if (length == 0) return LastErrorResult();
        // A path that fits leaves room for its terminating zero.
        if (length < capacity) {
            buffer.resize(length);
            path = std::move(buffer);
            return S_OK;
        }
    }
    return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
}

} // namespace brindlemoss
