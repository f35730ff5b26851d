#include "file_stream.h"

#include <io.h>
#include <share.h>

#include <limits>

UniqueFile OpenStream(const wchar_t* filename, const wchar_t* mode) noexcept
{
    UniqueFile stream(_wfsopen(filename, mode, _SH_DENYNO));
    if (stream) setvbuf(stream.get(), nullptr, _IONBF, 0);
    return stream;
}

std::int32_t StreamSize(FILE* stream) noexcept
{
    // The descriptor's seeks, not the stream's: an unbuffered stream that
    // has moved no bytes yet keeps no position of its own in step with the
    // file, and the seek to the end returns the end's offset itself. The
    // stream's seek, tell and seek cost two more calls into the system.
    const int descriptor = _fileno(stream);
    std::int64_t end = _lseeki64(descriptor, 0, SEEK_END);
    // A file whose end cannot be sought ends where it stands.
    if (end < 0) end = _lseeki64(descriptor, 0, SEEK_CUR);
    _lseeki64(descriptor, 0, SEEK_SET);
    if (end < 0 || end > std::numeric_limits<std::int32_t>::max()) return -1;
    return static_cast<std::int32_t>(end);
}

bool WriteAll(FILE* stream, const void* bytes, std::size_t count) noexcept
{
    return fwrite(bytes, 1, count, stream) == count;
}

