// Read of a page-cached file against its design and physical floors.
#include "floors.h"
#include "sections.h"

#include <cstring>

namespace bench {

namespace {

// The physical floor's buffer: as large as the largest file, touched once,
// so that the floor pays for no page faults.
struct StandingBuffer {
    UniqueBlock block;
    std::size_t size;
};

// Works in two passes: the first writes one file per size, the second checks the three ways of
// reading and queues them as contenders. Returns the growth that SizeRows works out, which holds
// figures only when the group has two sizes.
SizeGrowth ReadGroup(Session& session, const SizeTable& table, const StandingBuffer& standing,
                                const std::vector<std::size_t>& sizes, int batch, int rounds)
{
    struct Subject {
        std::size_t size;
        std::wstring path;
        UniqueBstr name;
    };
    std::vector<Subject> subjects;
    for (const std::size_t size : sizes) {
        Subject subject{size, session.scratch.File(L"read-" + std::to_wstring(size) + L".bin"), {}};
        // The standing buffer doubles as the source of the file's bytes, so a size may not exceed
        // standing.size.
        FillPattern(standing.block.get(), size);
        WriteFileBytes(subject.path, standing.block.get(), size);
        subject.name = Bstr(subject.path);
        subjects.push_back(std::move(subject));
    }

    std::vector<Operation> contenders;
    for (const Subject& subject : subjects) {
        // The floors must hand back what Read hands back, or they would be
        // cheaper for the wrong reason.
        UniqueVariant result;
        Require(session.file->Read(subject.name.get(), result.get()), "Read");
        const UniqueSafeArray floor(ReadIntoNewArray(subject.path.c_str()));
        // The type is tested before the bytes, because parray means something only when the
        // variant holds an array.
        Require(result->vt == (VT_ARRAY | VT_UI1) && SameBytes(result->parray, floor.get()),
                "Read and its floor giving the same bytes");
        Require(ReadIntoBuffer(subject.path.c_str(), standing.block.get(), standing.size) ==
                    static_cast<std::int64_t>(subject.size),
                "reading into the standing buffer");

        // The contenders keep bare pointers into subjects. That is why they are built in a second
        // loop, after the vector has stopped growing, and why subjects must outlive SizeRows.
        const wchar_t* path = subject.path.c_str();
        std::uint8_t* buffer = standing.block.get();
        const std::size_t capacity = standing.size;
        // The order method, design floor, physical floor is fixed: SizeRows finds the figures of
        // size s at 3 * s, 3 * s + 1 and 3 * s + 2.
        contenders.push_back(TimedRead(session.file, subject.name.get()));
        contenders.push_back(TimedDesignFloorOfRead(path));
        contenders.push_back([path, buffer, capacity](int n) {
            std::int64_t read = 0;
            return TimeEach(n, [&] { read = ReadIntoBuffer(path, buffer, capacity); },
                            [&] { Require(read >= 0, "the physical floor of Read"); });
        });
    }

    const SizeGrowth growth = SizeRows(session.report, table, sizes, contenders, batch, rounds);
    // The scratch folder would delete these at its end too; doing it here gives back the space
    // before the next group writes its files.
    for (const Subject& subject : subjects) DeleteFileW(subject.path.c_str());
    return growth;
}

} // namespace

Operation TimedRead(IBinaryFile* file, BSTR name)
{
    // Captures the bare interface pointer and the BSTR without owning them, so both must outlive
    // the returned operation.
    return [file, name](int n) {
        UniqueVariant bytes;
        HRESULT hr = S_OK;
        return TimeEach(n, [&] { hr = file->Read(name, bytes.get()); }, [&] {
            Require(hr, "Read");
            // Releasing the array belongs to the checking step, apart from the call to Read.
            bytes.reset();
        });
    };
}

Operation TimedDesignFloorOfRead(const wchar_t* path)
{
    return [path](int n) {
        SAFEARRAY* array = nullptr;
        return TimeEach(n, [&] { array = ReadIntoNewArray(path); }, [&] {
            // Takes ownership of the new array, so that it is destroyed when this step ends; a
            // null array fails the check below.
            const UniqueSafeArray owned(array);
            Require(static_cast<bool>(owned), "the design floor of Read");
        });
    };
}

void ReadBench(Session& session)
{
    constexpr std::size_t kStandingSize = kLargestTransfer;
    const StandingBuffer standing{UniqueBlock(static_cast<std::uint8_t*>(std::malloc(kStandingSize))),
                                  kStandingSize};
    Require(static_cast<bool>(standing.block), "the standing buffer");
    // Writing to the whole block makes the system back its pages with memory now, not during the
    // first timed read.
    std::memset(standing.block.get(), 1, standing.size);

    const SizeTable table{
        "Read of a page-cached file (ms per call; ratios DLL / floor, medians of per-round ratios)", "read",
        {"design floor", "design_floor_ms", 3}, {"DLL/design", "ratio_design", 3},
        "Read", "read_", "mib_vs_design",
        {"design floor: CreateFile, one ReadFile into a fresh buffer, SafeArrayCreateVector, one memcpy",
         "physical floor: CreateFile, one ReadFile into a buffer that already exists"}};
    SizeSection(session, table, 100, session.settings.largeRounds,
                [&](const std::vector<std::size_t>& sizes, int batch, int rounds) {
                    // Holding table and standing by reference is fine here, since SizeSection
                    // calls the group before it returns.
                    return ReadGroup(session, table, standing, sizes, batch, rounds);
                });
}

} // namespace bench
