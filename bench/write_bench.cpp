// Write of a byte array as a new file against its floor and physical floor.
#include "floors.h"
#include "sections.h"

namespace bench {

namespace {

// Times three ways of writing the same array to a new file, for each size in the group. WriteBench
// describes the table and gives SizeSection a callback, which runs WriteGroup with the sizes,
// batch and rounds it receives. WriteGroup prepares an array and three paths per size, checks that
// the three outputs match, then hands the contenders to SizeRows. The subjects own what the
// contenders point to, so they must outlive that call.
SizeGrowth WriteGroup(Session& session, const SizeTable& table, const std::vector<std::size_t>& sizes,
                                 int batch, int rounds)
{
    struct Subject {
        std::size_t size;
        UniqueSafeArray source;
        std::wstring dllPath;
        std::wstring floorPath;
        std::wstring physicalPath;
        UniqueBstr dllName;
    };
    std::vector<Subject> subjects;
    for (const std::size_t size : sizes) {
        const std::wstring suffix = std::to_wstring(size) + L".bin";
        // The BSTR starts empty because it is built from dllPath, which has its final value only
        // once the subject exists.
        Subject subject{size, UniqueSafeArray(SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size))),
                        session.scratch.File(L"write-dll-" + suffix), session.scratch.File(L"write-floor-" + suffix),
                        session.scratch.File(L"write-physical-" + suffix), {}};
        Require(static_cast<bool>(subject.source), "the array to write");
        FillPattern(static_cast<std::uint8_t*>(subject.source.get()->pvData), size);
        subject.dllName = Bstr(subject.dllPath);
        subjects.push_back(std::move(subject));
    }

    // This loop starts only when the vector of subjects is complete: growing it moves the strings,
    // which can invalidate the c_str() pointers captured below.
    std::vector<Operation> contenders;
    for (const Subject& subject : subjects) {
        IBinaryFile* file = session.file;
        BSTR name = subject.dllName.get();
        SAFEARRAY* source = subject.source.get();
        // Borrows the array without owning it: the subject destroys it, so this variant must not
        // be cleared.
        VARIANT data;
        data.vt = VT_ARRAY | VT_UI1;
        data.parray = source;
        const wchar_t* floorPath = subject.floorPath.c_str();
        const wchar_t* physicalPath = subject.physicalPath.c_str();

        // One untimed run of each way proves that they write the same bytes; deleting the files
        // afterwards lets the first timed call create its file too.
        Require(file->Write(name, data), "Write");
        Require(WriteCopyOfArray(floorPath, source), "the floor of Write");
        Require(WriteArrayInPlace(physicalPath, source), "the physical floor of Write");
        Require(SameFiles(subject.dllPath, subject.floorPath) && SameFiles(subject.dllPath, subject.physicalPath),
                "Write and its floors writing the same bytes");
        DeleteFileW(subject.dllPath.c_str());
        DeleteFileW(floorPath);
        DeleteFileW(physicalPath);

        // The list is flat, three entries per size in the order DLL, floor, physical floor: the
        // second size's DLL call is at index 3.
        contenders.push_back(
            MakingNewFiles(subject.dllPath, "Write", [file, name, data] { return file->Write(name, data); }));
        contenders.push_back(MakingNewFiles(subject.floorPath, "the floor of Write",
                                            [floorPath, source] { return WriteCopyOfArray(floorPath, source); }));
        contenders.push_back(
            MakingNewFiles(subject.physicalPath, "the physical floor of Write",
                           [physicalPath, source] { return WriteArrayInPlace(physicalPath, source); }));
    }

    return SizeRows(session.report, table, sizes, contenders, batch, rounds);
}

} // namespace

void WriteBench(Session& session)
{
    const SizeTable table{
        "Write of a byte array as a new file in an existing folder (ms per call)", "write",
        {"floor", "floor_ms", 3}, {"DLL/floor", "ratio", 3},
        "Write", "write_", "mib_vs_floor",
        {"floor: one copy of the array into a fresh buffer, CreateFile, one WriteFile, CloseHandle",
         "physical floor: CreateFile, one WriteFile straight from the array, CloseHandle",
         "each call writes a new file (the last one is deleted outside the timing)"}};
    SizeSection(session, table, 50, session.settings.largeWriteRounds,
                [&](const std::vector<std::size_t>& sizes, int batch, int rounds) {
                    return WriteGroup(session, table, sizes, batch, rounds);
                });
}

} // namespace bench
