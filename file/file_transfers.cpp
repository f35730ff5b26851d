#include "file_transfers.h"

#include <limits>

namespace {

// What _wfsopen(filename, mode, share) asks of the system for a binary
// mode: the sharing given, never deletion, and a handle that a child
// process started meanwhile inherits. The stream itself would add a query
// of the file's type and a buffer that these transfers do not use.
UniqueFileHandle OpenAsTheRuntimeWould(const wchar_t* filename, DWORD access, DWORD share, DWORD disposition) noexcept
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return UniqueFileHandle(
        CreateFileW(filename, access, share, &inheritable, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The most that one WriteFile takes.
constexpr std::size_t kLargestTransfer = 0xFFFFFFFFu;

} // namespace

UniqueFileHandle OpenForWriting(const wchar_t* filename) noexcept
{
    // Another writer would write at its own position over these bytes, and
    // both would succeed with a mix of the two in the file: writers are
    // refused while the file is held (_SH_DENYWR). Readers are not.
    return OpenAsTheRuntimeWould(filename, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS); // "wb"
}

bool WriteAll(HANDLE file, const void* bytes, std::size_t count) noexcept
{
    // One transfer, as the runtime's unbuffered stream makes it in binary
    // mode; only a text of more than 4 GiB (UTF-32 on 64-bit) takes more.
    const auto* at = static_cast<const std::uint8_t*>(bytes);
    while (count > 0) {
        const DWORD piece = static_cast<DWORD>(count < kLargestTransfer ? count : kLargestTransfer);
        DWORD written = 0;
        if (!WriteFile(file, at, piece, &written, nullptr) || written != piece) return false;
        at += piece;
        count -= piece;
    }
    return true;
}

UniqueFileHandle OpenForReading(const wchar_t* filename) noexcept
{
    // A file that another program holds open for writing (a log) can still
    // be read as it stands (_SH_DENYNO).
    return OpenAsTheRuntimeWould(filename, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING); // "rb"
}

std::int32_t FileSize(HANDLE file) noexcept
{
    const LARGE_INTEGER start{};
    LARGE_INTEGER end{};
    // A file whose end cannot be sought ends where it stands.
    if (!SetFilePointerEx(file, start, &end, FILE_END) && !SetFilePointerEx(file, start, &end, FILE_CURRENT))
        return -1;
    SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
    if (end.QuadPart < 0 || end.QuadPart > std::numeric_limits<std::int32_t>::max()) return -1;
    return static_cast<std::int32_t>(end.QuadPart);
}

std::size_t ReadUpTo(HANDLE file, void* bytes, std::size_t count) noexcept
{
    auto* at = static_cast<std::uint8_t*>(bytes);
    std::size_t total = 0;
    while (total < count) {
        DWORD got = 0;
        if (!ReadFile(file, at + total, static_cast<DWORD>(count - total), &got, nullptr)) {
            // The runtime's reads take a broken pipe for the end of the file.
            if (GetLastError() == ERROR_BROKEN_PIPE) break;
            return 0;
        }
        if (got == 0) break;
        total += got;
    }
    return total;
}
