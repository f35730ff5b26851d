// Small files written into folders that exist already, as scripts mostly
// write them, against floors that open and write and test no folder: what
// is left over is the object's fixed cost, the test for missing folders
// above the file among it.
#include "floors.h"
#include "sections.h"

#include <cstdio>

namespace bench {

namespace {

// The row labels and the notes below spell these sizes out as text, so a change here has to be
// carried over to them. kBytes counts bytes; kUnits counts UTF-16 units, so the text takes 2048
// bytes in the file, besides its mark.
constexpr std::size_t kBytes = 4 * kKiB;
constexpr std::size_t kUnits = kKiB;
constexpr int kBatch = 50;

// The folders' count from the drive down, the drive itself included: what
// a test of every folder of the path would cost in tests.
int FoldersAbove(const std::wstring& file)
{
    // Each separator ends one folder, so C:\a\b.bin gives 2: the drive and a. A doubled separator
    // would count twice, so the path has to be a plain one.
    int folders = 0;
    for (const wchar_t c : file)
        if (c == L'\\' || c == L'/') ++folders;
    return folders;
}

} // namespace

void SmallWriteBench(Session& session)
{
    Report& report = session.report;
    report.Section("Small writes of a new file into an existing folder (us per call)", "small_write",
                   {{"DLL", "dll_us", 1},
                    {"floor", "floor_us", 1},
                    {"DLL/floor", "ratio", 3},
                    {"one test", "existence_test_us", 1}});

    const UniqueSafeArray bytes(SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(kBytes)));
    Require(static_cast<bool>(bytes), "the array to write");
    FillPattern(static_cast<std::uint8_t*>(bytes.get()->pvData), kBytes);
    // This variant only borrows the array: `bytes` owns it and destroys it at the end of the
    // function. Clearing the variant as well would destroy the array twice.
    VARIANT data;
    data.vt = VT_ARRAY | VT_UI1;
    data.parray = bytes.get();
    SAFEARRAY* source = bytes.get();
    std::wstring line;
    while (line.size() < kUnits) line += L"The quick brown fox jumps over the lazy dog. ";
    // The loop stops past the wanted length: 23 sentences of 45 characters make 1035, and the cut
    // leaves exactly 1024.
    line.resize(kUnits);
    const UniqueBstr text = Bstr(line);
    BSTR words = text.get();
    IBinaryFile* file = session.file;

    std::wstring folder;
    // Counts the levels made so far and, like `folder`, carries over between depths. Depth 3 makes
    // level-1 to level-3, and depth 6 adds only level-4 to level-6 below them. Each level is made
    // before the next, as Folder needs the parent to exist.
    int made = 0;
    for (const int depth : {3, 6}) {
        for (; made < depth; ++made) {
            folder += (made ? L"\\" : L"") + std::wstring(L"level-") + std::to_wstring(made + 1);
            session.scratch.Folder(folder);
        }
        const std::wstring writePath = session.scratch.File(folder + L"\\dll.bin");
        const std::wstring writeFloorPath = session.scratch.File(folder + L"\\floor.bin");
        const std::wstring textPath = session.scratch.File(folder + L"\\dll.txt");
        const std::wstring textFloorPath = session.scratch.File(folder + L"\\floor.txt");
        const std::wstring parentPath = session.scratch.Path() + L"\\" + folder;
        const UniqueBstr writeName = Bstr(writePath);
        const UniqueBstr textName = Bstr(textPath);
        // The contenders capture these plain pointers by value. The strings stay with the owners
        // above, which live to the end of this depth's iteration.
        BSTR name = writeName.get();
        BSTR textFile = textName.get();
        const wchar_t* floorName = writeFloorPath.c_str();
        const wchar_t* textFloor = textFloorPath.c_str();
        const wchar_t* parent = parentPath.c_str();

        // One untimed call of each contender comes first, to prove that a method and its floor
        // leave identical files; a ratio between unequal jobs would mean nothing.
        Require(file->Write(name, data), "Write");
        Require(WriteCopyOfArray(floorName, source), "the floor of Write");
        Require(SameFiles(writePath, writeFloorPath), "Write and its floor writing the same bytes");
        Require(file->WriteString(textFile, words, UTIL_ENCODE_TYPE_UTF16LE), "WriteString");
        Require(WriteEncodedText(textFloor, words, UTIL_ENCODE_TYPE_UTF16LE), "the floor of WriteString");
        Require(SameFiles(textPath, textFloorPath), "WriteString and its floor writing the same bytes");
        // The comparison's files must go before the rounds, or the first timed call of each
        // contender would replace a file instead of making a new one.
        for (const std::wstring* path : {&writePath, &writeFloorPath, &textPath, &textFloorPath})
            DeleteFileW(path->c_str());

        // The order in this list is what Seconds and Ratio are asked by below: 0 and 1 are Write
        // and its floor, 2 and 3 WriteString and its floor, 4 the existence test. A contender put
        // in between would shift the figures.
        const Rounds figures = RunRounds(
            {MakingNewFiles(writePath, "Write", [=] { return file->Write(name, data); }),
             MakingNewFiles(writeFloorPath, "the floor of Write", [=] { return WriteCopyOfArray(floorName, source); }),
             MakingNewFiles(textPath, "WriteString",
                            [=] { return file->WriteString(textFile, words, UTIL_ENCODE_TYPE_UTF16LE); }),
             MakingNewFiles(textFloorPath, "the floor of WriteString",
                            [=] { return WriteEncodedText(textFloor, words, UTIL_ENCODE_TYPE_UTF16LE); }),
             [parent](int n) {
                 // Timed as one stretch, being too short for the clock call by call; the check of
                 // each result is therefore inside the timing.
                 return TimeBatch(n, [parent](int) {
                     Require(GetFileAttributesW(parent) != INVALID_FILE_ATTRIBUTES, "the existence test");
                 });
             }},
            kBatch, session.settings.smallRounds);

        const std::string levels = std::to_string(depth) + " levels";
        // Seconds become microseconds: 0.00002 is shown as 20.
        const double test = figures.Seconds(4) * 1e6;
        const double writeRatio = figures.Ratio(0, 1);
        report.Row("Write 4 KiB, " + levels, {figures.Seconds(0) * 1e6, figures.Seconds(1) * 1e6, writeRatio, test});
        report.Row("WriteString 1 KiB, " + levels,
                   {figures.Seconds(2) * 1e6, figures.Seconds(3) * 1e6, figures.Ratio(2, 3), test});
        report.Target("Write 4 KiB, existing folder " + levels + " down / floor",
                      "small_write_" + std::to_string(depth) + "_levels_vs_floor", writeRatio, true, 1.05);
        char note[200];
        // With a scratch folder C:\t\s, depth 3 gives 6 folders: the drive, t, s and the three
        // levels.
        std::snprintf(note, sizeof note, "%d levels: below the scratch folder; %d folders from the drive down",
                      depth, FoldersAbove(writePath));
        report.Note(note);
    }
    report.Note("floor of Write: one copy of the array, CreateFile, one WriteFile, CloseHandle; of WriteString "
                "(1024 characters, UTF-16LE): CreateFile, the mark, one copy of the text, one WriteFile, "
                "CloseHandle; neither tests a folder");
    report.Note("one test: GetFileAttributesW of the file's folder, for scale; the object tests folders only when its open "
                "fails");
    report.Note("each call writes a new file (the last one is deleted outside the timing)");
}

} // namespace bench
