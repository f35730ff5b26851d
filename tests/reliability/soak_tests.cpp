// A long run of calls in one process: every method, its failure paths and
// late-bound calls, round after round, while the process's private memory
// is watched. A leak of a buffer, an array, a string or an error object on
// any one path shows as growth long before the run ends.
#include "error_objects.h"
#include "expected_failures.h"
#include "late_bound_caller.h"
#include "loaded_server.h"
#include "process_counters.h"
#include "registered_type_library.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

using brindlemoss::UniqueBstr;
using brindlemoss::UniqueSafeArray;
using brindlemoss::UniqueVariant;
using Microsoft::WRL::ComPtr;

namespace {

// Cycles through a table of succeeding and failing calls, early-bound and late-bound, and compares
// private memory after a warm-up with that at the end. The table's lambdas reach the current
// object through file and late, which they capture by reference, so replacing the object needs no
// new table. Wrong answers are only counted during the loop and reported per kind afterwards. The
// object must be released before the final check that the server can unload.
constexpr int kCalls = 100000;
constexpr int kWarmUpCalls = 10000;
// 1 MiB over the 90000 calls after the warm-up. With 17 kinds, each runs about 5294 times in that
// span, so a path that loses 200 bytes per call already exceeds it, and one that loses a 1024-byte
// buffer grows by about 5.4 million bytes.
constexpr SIZE_T kAllowedGrowth = 1 << 20;
// Objects are replaced now and then, so that creation and destruction soak too.
constexpr int kCallsPerObject = 1000;

// The platform turns a failing method of a late-bound call into an
// exception that carries the method's code.
bool FailedWith(HRESULT hr, const LateBoundCaller& caller, HRESULT code)
{
    return hr == DISP_E_EXCEPTION && caller.LastExceptionCode() == code;
}

struct CallKind {
    const char* what;
    std::function<bool()> call; // true when the call answered as it must
    // Both counters are changed by the loop, so the table cannot be const.
    int made = 0;
    int wrong = 0;
};

TEST(Soak, HundredThousandCallsLeaveThePrivateMemoryFlat)
{
    ASSERT_EQ(RegisterBuiltTypeLibrary(), S_OK);
    LoadedServer server;
    ASSERT_TRUE(server.Loaded());
    ScratchFolder folder;
    WriteFileBytes(folder / L"plain.bin", {1});

    ComPtr<IBinaryFile> file;
    std::optional<LateBoundCaller> late;
    // Drops the late-bound caller's reference first, then the assignment to file releases the old
    // object. The new caller wraps the same new object as file, so both binding styles exercise
    // one instance.
    auto renew = [&] {
        late.reset();
        file = server.New<IBinaryFile>();
        ComPtr<IDispatch> dispatch;
        file.As(&dispatch);
        late.emplace(dispatch);
    };
    renew();
    ASSERT_TRUE(file);

    // Big enough that a buffer or array kept by mistake on one path adds up
    // to far more than the allowed growth, small enough to stay fast.
    const Bytes content(1024, 0x5C);
    ByteArrayVariant bytes(content);
    // Both references point at locals and own nothing: reference leads to the byte array,
    // referenceToReference leads to reference. Either target going away before the loop ends would
    // leave them dangling.
    VARIANT reference = ReferenceTo(&bytes.value);
    VARIANT referenceToReference = ReferenceTo(&reference);
    VARIANT integer = IntegerArgument(7);
    SAFEARRAYBOUND square[2] = {{4, 0}, {4, 0}};
    const UniqueSafeArray twoDimensions(SafeArrayCreate(VT_UI1, 2, square));
    // Borrows the array that twoDimensions owns, and must not be cleared, or the array would be
    // destroyed twice.
    VARIANT twoDimensional;
    twoDimensional.vt = VT_ARRAY | VT_UI1;
    twoDimensional.parray = twoDimensions.get();

    UniqueBstr own = MakeBstr(folder / L"own.bin");
    UniqueBstr text = MakeBstr(folder / L"text.txt");
    // The test never creates the folder late, so the first late-bound Write has to create it.
    UniqueBstr late1 = MakeBstr(folder / L"late\\one.bin");
    UniqueBstr missing = MakeBstr(folder / L"missing.bin");
    UniqueBstr underPlainFile = MakeBstr(folder / L"plain.bin\\sub\\x.bin");
    UniqueBstr shortRead = MakeBstr(UnixFixture("short-read.bin"));
    // A host that stages no file that reads short (Windows) fails to open it instead.
    const HRESULT shortReadFailure =
        UnstagedFixture(UnixFixture("short-read.bin")) ? kExpectOpenFileFailed.code : kExpectReadFileFailed.code;
    // Each pass adds 15 UTF-16 units, the last character outside the BMP taking two, so the text
    // ends at 35 passes and 525 units.
    std::wstring many;
    while (many.size() < 512) many += L"soak \u20AC \U0001F600 text ";
    UniqueBstr words = MakeBstr(many);
    // The z ends the hex escape; a letter from a to f would be taken as part of it.
    UniqueBstr loneSurrogate = MakeBstr(L"a\xD800z");
    const char threeBytes[] = {'a', 'b', 'c'};
    UniqueBstr odd = MakeBstrBytes(threeBytes, 3);

    int encoding = 0;
    // Compares the content too, so a Read that returns S_OK with wrong or missing bytes counts as
    // wrong.
    auto readBack = [&](BSTR name, const Bytes& expected) {
        UniqueVariant result;
        return file->Read(name, result.get()) == S_OK && BytesOf(*result.get()) == expected;
    };
    // The order matters: Read follows the Write that fills own.bin, and the late-bound Read
    // follows the late-bound Write of late1. Moved ahead of its Write, a Read would fail in the
    // first round.
    CallKind kinds[] = {
        {"Write", [&] { return file->Write(own.get(), bytes.value) == S_OK; }},
        {"Read", [&] { return readBack(own.get(), content); }},
        {"WriteString in each encoding",
         [&] {
             // Advances once per round, giving 1, 2, 3, 4, 5, 0 and so on, so all six values are
             // used every 102 calls.
             encoding = (encoding + 1) % 6;
             return file->WriteString(text.get(), words.get(), static_cast<UTIL_ENCODE_TYPE>(encoding)) == S_OK;
         }},
        {"Read of a missing file",
         [&] {
             UniqueVariant result;
             // A failed Read must also leave the result empty, otherwise a caller could be handed
             // a payload along with an error.
             return file->Read(missing.get(), result.get()) == kExpectOpenFileFailed.code && result->vt == VT_EMPTY;
         }},
        {"Read that gets fewer bytes than the size",
         [&] {
             UniqueVariant result;
             return file->Read(shortRead.get(), result.get()) == shortReadFailure;
         }},
        {"Write of an integer", [&] { return file->Write(own.get(), integer) == E_INVALIDARG; }},
        {"Write of a reference to a reference",
         [&] { return file->Write(own.get(), referenceToReference) == E_INVALIDARG; }},
        {"Write of two dimensions", [&] { return file->Write(own.get(), twoDimensional) == E_OUTOFMEMORY; }},
        {"Write below a plain file",
         [&] { return file->Write(underPlainFile.get(), bytes.value) == kExpectCreateFailed.code; }},
        {"WriteString in encoding 6",
         [&] { return file->WriteString(text.get(), words.get(), static_cast<UTIL_ENCODE_TYPE>(6)) == E_INVALIDARG; }},
        {"WriteString of an odd byte length",
         [&] { return file->WriteString(text.get(), odd.get(), UTIL_ENCODE_TYPE_UTF16LE) == E_INVALIDARG; }},
        {"WriteString of a lone surrogate in UTF-32",
         [&] {
             return file->WriteString(text.get(), loneSurrogate.get(), UTIL_ENCODE_TYPE_UTF32LE) ==
                    kExpectWriteFileFailed.code;
         }},
        {"late-bound Write of a reference",
         [&] { return late->Call(L"Write", {BstrArgument(late1.get()), reference}) == S_OK; }},
        {"late-bound Read",
         [&] {
             UniqueVariant result;
             return late->Call(L"Read", {BstrArgument(late1.get())}, result.get()) == S_OK &&
                    BytesOf(*result.get()) == content;
         }},
        {"late-bound WriteString, encoding left out",
         [&] { return late->Call(L"WriteString", {BstrArgument(text.get()), BstrArgument(words.get())}) == S_OK; }},
        {"late-bound Read of a missing file",
         [&] {
             UniqueVariant result;
             const HRESULT hr = late->Call(L"Read", {BstrArgument(missing.get())}, result.get());
             return FailedWith(hr, *late, kExpectOpenFileFailed.code) && result->vt == VT_EMPTY;
         }},
        {"late-bound Write of a string",
         [&] {
             const HRESULT hr = late->Call(L"Write", {BstrArgument(late1.get()), BstrArgument(words.get())});
             return FailedWith(hr, *late, E_INVALIDARG);
         }},
    };

    const auto started = std::chrono::steady_clock::now();
    SIZE_T warm = 0;
    std::vector<std::pair<int, SIZE_T>> samples;
    int objects = 1;
    for (int call = 0; call < kCalls; ++call) {
        // Call 0 is left out because the object already exists. The remaining multiples of 1000
        // below 100000 give 99 renewals, so 100 objects in all.
        if (call > 0 && call % kCallsPerObject == 0) {
            renew();
            ++objects;
        }
        // Round robin: with 17 kinds, calls 0 and 17 are both Write.
        CallKind& kind = kinds[call % std::size(kinds)];
        ++kind.made;
        if (!kind.call()) ++kind.wrong;
        // Failures publish error objects; the thread keeps the last one only.
        if (call % 97 == 0) TakeErrorObject();
        // Taken after call 10000 with an object alive, as the end value is, so the two readings
        // compare like with like.
        if (call + 1 == kWarmUpCalls) warm = PrivateBytes();
        if ((call + 1) % 10000 == 0) samples.emplace_back(call + 1, PrivateBytes());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const SIZE_T end = PrivateBytes();
    // Both references must go before CanUnloadNow is asked, since a live object keeps the server
    // loaded.
    late.reset();
    file.Reset();

    std::printf("soak: %d calls (%zu kinds) on %d objects in %.1f s, %.0f calls/s\n", kCalls, std::size(kinds),
                objects, seconds, kCalls / seconds);
    for (const auto& [calls, bytesNow] : samples) {
        std::printf("soak: after %6d calls private memory %8.1f KiB\n", calls, bytesNow / 1024.0);
    }
    // Converted to signed before subtracting: SIZE_T is unsigned, and memory that shrank would
    // otherwise wrap to a huge growth. A negative value passes the limit.
    const long long growth = static_cast<long long>(end) - static_cast<long long>(warm);
    std::printf("soak: growth after warm-up (%d calls): %lld bytes\n", kWarmUpCalls, growth);
    RecordProperty("calls", kCalls);
    RecordProperty("growth_bytes", std::to_string(growth));
    int wrong = 0;
    for (const CallKind& kind : kinds) {
        EXPECT_EQ(kind.wrong, 0) << kind.what << ": " << kind.wrong << " of " << kind.made << " answered wrongly";
        wrong += kind.wrong;
    }
    std::printf("soak: unexpected results: %d\n", wrong);
    EXPECT_LE(growth, static_cast<long long>(kAllowedGrowth));
    EXPECT_EQ(server.CanUnloadNow(), S_OK);
}

} // namespace
