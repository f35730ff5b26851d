#include "file_stream.h"

#include <share.h>

#include <limits>

UniqueFile OpenStream(const wchar_t* filename, const wchar_t* mode) noexcept
{
    UniqueFile stream(_wfsopen(filename, mode, _SH_DENYNO));
    if (stream) setvbuf(stream.get(), nullptr, _IONBF, 0);
    return stream;
}

bool WriteAll(FILE* stream, const void* bytes, std::size_t count) noexcept
{
    return fwrite(bytes, 1, count, stream) == count;
}

UniqueFileHandle OpenForReading(const wchar_t* filename) noexcept
{
    // What _wfsopen(filename, L"rb", _SH_DENYNO) asks of the system: a
    // handle that a child process started meanwhile would inherit, and
    // sharing that lets others read and write but not delete.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    return UniqueFileHandle(CreateFileW(filename, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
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
