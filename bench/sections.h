// The sections of a run, each one or two tables of the report, and what
// more than one of them times.
#pragma once

#include "measurement.h"
#include "report.h"
#include "support.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Settings {
    int smallRounds = 41;
    int largeRounds = 5;
    // A large write varies more from round to round than a large read does.
    int largeWriteRounds = 9;
    int textRounds = 7;
    int scriptRounds = 41;
    int memoryRuns = 3;
};

// What every section works with.
struct Session {
    Settings settings;
    IBinaryFile* file; // the object under test
    ScratchFolder& scratch;
    Report& report;
    std::wstring program; // this program, run again for a clean memory count
    std::wstring script;  // bench.vbs, for the script host
    std::wstring memoryFolder; // a folder in memory for the script's files, or empty
};

void ReadBench(Session& session);
void WriteBench(Session& session);
void WriteStringBench(Session& session);
void SmallWriteBench(Session& session);
void CallBench(Session& session);
void MemoryBench(Session& session);
void ScriptBench(Session& session);

// The child's side of the memory section: one Read of `path` in a process
// that does nothing else, its memory counters printed.
int MeasurePeakMemory(const wchar_t* path);

// Read of `name` by the object, and its design floor on the same file.
Operation TimedRead(IBinaryFile* file, BSTR name);
Operation TimedDesignFloorOfRead(const wchar_t* path);

// A table of sizes, 4 KiB to 512 MiB: the method against its floor and its
// physical floor, in the table and in the JSON.
struct SizeTable {
    std::string title;
    std::string key;
    // Beside the method's and the physical floor's columns: the floor's
    // (its heading names it in the targets too), and the method over it.
    Column floor;
    Column ratio;
    std::string method;    // the targets: "Read 64 MiB / design floor",
    std::string keyPrefix; // "read_64mib_vs_design",
    std::string keySuffix;
    std::vector<std::string> notes;
};

// How the cost of a group of two sizes grows from the first to the second:
// the cost per MiB of the second over that of the first for the method, its
// floor and its physical floor, and the method's growth over its floor's,
// taken within each round. NaN for a group of any other size.
struct SizeGrowth {
    std::array<double, 3> perMiB;
    double againstFloor;
};

// Times one group of sizes in the same rounds, so that the cost per MiB of
// two sizes is compared between neighbours in time too, and adds its rows
// (through SizeRows); returns what SizeRows returns.
using SizeGroup = std::function<SizeGrowth(const std::vector<std::size_t>& sizes, int batch, int rounds)>;

// The whole table: 4 KiB in rounds of its own, `smallBatch` calls to a
// timing; 1 MiB, 10 calls; 64 and 512 MiB together, one call, over
// `largeRounds` rounds; then the cost per MiB of 512 MiB over 64 MiB, and
// the method's growth against its floor's as a target.
void SizeSection(Session& session, const SizeTable& table, int smallBatch, int largeRounds, const SizeGroup& group);

// The rounds of one group: `contenders` holds three to a size (the method,
// its floor, its physical floor). Adds a row per size (milliseconds of
// each, the method's ratio to each floor) and a target for each size of
// 64 MiB and more.
SizeGrowth SizeRows(Report& report, const SizeTable& table, const std::vector<std::size_t>& sizes,
                               const std::vector<Operation>& contenders, int batch, int rounds);

} // namespace bench
