// What every part of the bench leans on: owners, failing loudly, sizes,
// scratch files and the timing of one batch.
#pragma once

#include "Brindlemoss.h"
#include "measurement.h"
#include "unique_resource.h"

#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

using brindlemoss::UniqueBstr;
using brindlemoss::UniqueFileHandle;
using brindlemoss::UniqueHandle;
using brindlemoss::UniqueSafeArray;
using brindlemoss::UniqueVariant;
using Microsoft::WRL::ComPtr;

namespace detail {
inline void FreeBlock(std::uint8_t* block) noexcept { std::free(block); }
} // namespace detail
// A block of std::malloc, which nothing zeroes first (a vector would): a
// floor's fresh buffer costs no more than the method's own has to.
using UniqueBlock = brindlemoss::UniqueResource<std::uint8_t*, &detail::FreeBlock>;

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;
// The largest transfer timed. A 32-bit process cannot hold a 512 MiB file's
// buffer and array beside the floors' own in its 2 GiB, so its tables stop
// at 128 MiB, and say so.
constexpr std::size_t kLargestTransfer = sizeof(void*) == 8 ? 512 * kMiB : 128 * kMiB;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Ends the run: a figure taken after something went wrong would mislead.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void Require(bool condition, const std::string& what);
void Require(HRESULT hr, const std::string& what);

UniqueBstr Bstr(const std::wstring& text);

// "4 KiB", "64 MiB": the rows' labels.
std::string SizeLabel(std::size_t size);

// Bytes that are neither zero nor repeating, so that no layer can take a
// short cut on them.
void FillPattern(std::uint8_t* bytes, std::size_t size);

// The whole of `bytes` as the file `path`, replacing it; false on failure.
bool WriteWholeFile(const std::wstring& path, const void* bytes, std::size_t size);
void WriteFileBytes(const std::wstring& path, const void* bytes, std::size_t size);

bool SameBytes(SAFEARRAY* a, SAFEARRAY* b);
bool SameFiles(const std::wstring& a, const std::wstring& b);

// A new instance of the object, created as a client creates it: through
// the registration.
ComPtr<IBinaryFile> CreateObject();

// The folder that the run's files go to. Whatever the sections leave in it,
// a failed one too, goes with the folder when the run ends.
class ScratchFolder {
public:
    explicit ScratchFolder(std::wstring path);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::wstring& Path() const { return path_; }
    // The path of `name` in the folder, to be deleted at the end.
    std::wstring File(const std::wstring& name);
    // Makes the folder `name` in the folder (its parent must exist), to be
    // removed at the end after the files, the deepest first.
    std::wstring Folder(const std::wstring& name);

private:
    std::wstring path_;
    std::vector<std::wstring> files_;
    std::vector<std::wstring> folders_;
};

// Seconds of `call`, one call at a time, each followed by `cleanUp`
// outside the timing.
template <class Call, class CleanUp>
double TimeEach(int batch, Call call, CleanUp cleanUp)
{
    double total = 0;
    for (int i = 0; i < batch; ++i) {
        const double start = Now();
        call();
        total += Now() - start;
        cleanUp();
    }
    return total;
}

// Seconds of `batch` calls of `call(i)` in one stretch: for calls too short
// for the clock to time one by one.
template <class Call>
double TimeBatch(int batch, Call call)
{
    const double start = Now();
    for (int i = 0; i < batch; ++i) call(i);
    return Now() - start;
}

// A contender that makes the file `path` anew on every call: `call` returns
// its HRESULT or its success, checked, and the file is deleted, both outside
// the timing. Replacing a file instead would time the disk: ext4 starts
// writing a truncated and rewritten file back as it is closed, and the next
// truncation waits for that.
template <class Call>
Operation MakingNewFiles(std::wstring path, std::string what, Call call)
{
    return [path, what, call](int n) {
        decltype(call()) result{};
        return TimeEach(n, [&] { result = call(); }, [&] {
            Require(result, what);
            DeleteFileW(path.c_str());
        });
    };
}

} // namespace bench
