#include "file_stream.h"

#include <share.h>

#include <limits>

namespace brindlemoss {

UniqueFile OpenStream(const wchar_t* filename, const wchar_t* mode) noexcept
{
    UniqueFile stream(_wfsopen(filename, mode, _SH_DENYNO));
    if (stream) setvbuf(stream.get(), nullptr, _IONBF, 0);
    return stream;
}

std::int32_t StreamSize(FILE* stream) noexcept
{
    _fseeki64(stream, 0, SEEK_END);
    const std::int64_t end = _ftelli64(stream);
    _fseeki64(stream, 0, SEEK_SET);
    if (end < 0 || end > std::numeric_limits<std::int32_t>::max()) return -1;
    return static_cast<std::int32_t>(end);
}

bool WriteAll(FILE* stream, const void* bytes, std::size_t count) noexcept
{
    return fwrite(bytes, 1, count, stream) == count;
}

} // namespace brindlemoss
