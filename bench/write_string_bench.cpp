// WriteString of a long mixed text in each encoding against its floor.
#include "floors.h"
#include "sample_text.h"
#include "sections.h"

#include <cstdio>

namespace bench {

// Compares WriteString with a hand-written floor for encodings 0 to 5, all fed from one shared
// text. Each encoding is first run once to check that both files match, then timed, then reported
// as a row and a target. The text, name and paths are made before the loop and outlive it, because
// the timed lambdas copy only raw pointers to them.
void WriteStringBench(Session& session)
{
    static const char* const kNames[] = {"0 ANSI (1252)", "1 UTF-8", "2 UTF-16LE", "3 UTF-16BE", "4 UTF-32LE",
                                         "5 UTF-32BE"};
    constexpr std::size_t kUnits = 16 * kMiB;
    const UniqueBstr text(MakeMixedText(kUnits));
    Require(static_cast<bool>(text), "the text");
    std::size_t pairs = 0;
    std::size_t ascii = 0;
    // A high surrogate is counted as one pair, so its low half is not counted again.
    for (std::size_t i = 0; i < kUnits; ++i) {
        if (text.get()[i] >= 0xD800 && text.get()[i] <= 0xDBFF) ++pairs;
        if (text.get()[i] < 0x80) ++ascii;
    }

    Report& report = session.report;
    report.Section("WriteString of a text of 16 Mi code units (ms per call)", "write_string",
                   {{"DLL", "dll_ms", 2}, {"floor", "floor_ms", 2}, {"DLL/floor", "ratio", 3}});
    const std::wstring dllPath = session.scratch.File(L"text-dll.txt");
    const std::wstring floorPath = session.scratch.File(L"text-floor.txt");
    const UniqueBstr dllName = Bstr(dllPath);
    IBinaryFile* file = session.file;
    BSTR name = dllName.get();
    BSTR data = text.get();
    const wchar_t* floor = floorPath.c_str();
    // The number serves as the encoding, the index into kNames and part of the target's key, so
    // the names must stay in this order.
    for (int type = 0; type <= 5; ++type) {
        const auto encoding = static_cast<UTIL_ENCODE_TYPE>(type);
        Require(file->WriteString(name, data, encoding), "WriteString");
        Require(WriteEncodedText(floor, data, type), "the floor of WriteString");
        Require(SameFiles(dllPath, floorPath),
                std::string("WriteString and its floor writing the same bytes in ") + kNames[type]);
        DeleteFileW(dllPath.c_str());
        DeleteFileW(floor);

        // The DLL is contender 0 and the floor contender 1; the ratio and the row below depend on
        // that order.
        const Rounds figures = RunRounds(
            {MakingNewFiles(dllPath, "WriteString", [=] { return file->WriteString(name, data, encoding); }),
             MakingNewFiles(floorPath, "the floor of WriteString",
                            [=] { return WriteEncodedText(floor, data, type); })},
            1, session.settings.textRounds);
        const double ratio = figures.Ratio(0, 1);
        report.Row(kNames[type], {figures.Seconds(0) * 1e3, figures.Seconds(1) * 1e3, ratio});
        // Encodings 0 and 1 get the limit 1.10, and 2 to 5 get 1.25.
        report.Target(std::string("WriteString ") + kNames[type] + " / floor",
                      "write_string_" + std::to_string(type) + "_vs_floor", ratio, true, type <= 1 ? 1.10 : 1.25);
    }
    char note[160];
    // A pair takes two units, hence 200 rather than 100: 1 Mi pairs in 16 Mi units give 12.5%.
    std::snprintf(note, sizeof note, "text: %zu units, %.1f%% ASCII, %zu surrogate pairs (%.1f%% of units)", kUnits,
                  100.0 * static_cast<double>(ascii) / kUnits, pairs, 200.0 * static_cast<double>(pairs) / kUnits);
    report.Note(note);
    report.Note("floors: 0, 1 WideCharToMultiByte twice + one WriteFile; 2 a copy; 3 a byte-swap loop; "
                "4, 5 a widening loop; each behind its mark");
}

} // namespace bench
