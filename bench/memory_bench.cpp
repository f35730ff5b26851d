// Peak memory of one Read of a large file, counted in a process that does
// nothing else, so that no other section's memory is in the figure.
#include "child_process.h"
#include "sections.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace bench {

// The parent only prepares the file and does the sums; the counters are read by MeasurePeakMemory
// in a fresh copy of this program for each run.
void MemoryBench(Session& session)
{
    constexpr std::size_t kSize = 256 * kMiB;
    const std::wstring path = session.scratch.File(L"peak-memory.bin");
    {
        // The inner scope frees the 256 MiB pattern before the first child starts, so the two do
        // not compete for memory.
        const UniqueBlock pattern(static_cast<std::uint8_t*>(std::malloc(kSize)));
        Require(static_cast<bool>(pattern), "the peak-memory file's bytes");
        FillPattern(pattern.get(), kSize);
        WriteFileBytes(path, pattern.get(), kSize);
    }

    // The quotes keep paths with spaces whole; wmain takes this mode only with exactly two
    // arguments after the program name.
    const std::wstring command = L"\"" + session.program + L"\" --peak-memory \"" + path + L"\"";
    const std::wstring childOutput = session.scratch.File(L"peak-memory.out");
    std::vector<double> workingSet, pagefile;
    for (int run = 0; run < session.settings.memoryRuns; ++run) {
        const ChildOutput child = RunChild(command, childOutput);
        Require(child.started && child.exitCode == 0, "the peak-memory child");
        std::istringstream line(child.text);
        std::string tag;
        double size = 0, wsBefore = 0, wsPeak = 0, pfBefore = 0, pfPeak = 0;
        // The order of the fields must match the printf in MeasurePeakMemory. If the text is cut
        // short or empty, the tag and size check below rejects it.
        line >> tag >> size >> wsBefore >> wsPeak >> pfBefore >> pfPeak;
        Require(tag == "peak-memory" && size == kSize, "the peak-memory child's figures");
        // A working set of 10 MiB before and a peak of 522 MiB give 512 / 256 = 2.0.
        workingSet.push_back((wsPeak - wsBefore) / size);
        pagefile.push_back((pfPeak - pfBefore) / size);
    }
    const double byWorkingSet = Median(workingSet);
    const double byPagefile = Median(pagefile);
    Report& report = session.report;
    report.Section("Peak memory of Read of a 256 MiB file, in a process of its own (multiple of the file's size)",
                   "peak_memory", {{"multiple", "multiple_of_file_size", 3}});
    report.Row("PeakWorkingSetSize - before", {byWorkingSet});
    report.Row("PeakPagefileUsage - before", {byPagefile});
    report.Note("the target takes the larger; Wine reports PeakPagefileUsage as the current usage, not a peak");
    report.Target("Peak memory of Read / file size", "peak_memory_of_read", std::max(byWorkingSet, byPagefile), true,
                  2.05);
    DeleteFileW(path.c_str());
}

int MeasurePeakMemory(const wchar_t* path)
{
    // Object and name are created before the first snapshot, so their memory is part of the base
    // and not of the Read.
    const ComPtr<IBinaryFile> file = CreateObject();
    const UniqueBstr name = Bstr(path);
    PROCESS_MEMORY_COUNTERS before{};
    PROCESS_MEMORY_COUNTERS after{};
    before.cb = after.cb = sizeof(PROCESS_MEMORY_COUNTERS);
    Require(GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before) != 0, "GetProcessMemoryInfo");
    UniqueVariant result;
    Require(file->Read(name.get(), result.get()), "Read");
    // Taken while `result` still holds the array: where the peak counter is really current usage,
    // an earlier reset would drop the array from the figure.
    Require(GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after) != 0, "GetProcessMemoryInfo");
    Require(result->vt == (VT_ARRAY | VT_UI1), "Read giving a byte array");
    const ULONG size = result->parray->rgsabound[0].cElements;
    result.reset();
    // The base is the current usage before the Read, set against the peak after it. This must be
    // the first line on standard output, as the parent parses from the start.
    std::printf("peak-memory %lu %llu %llu %llu %llu\n", size, static_cast<unsigned long long>(before.WorkingSetSize),
                static_cast<unsigned long long>(after.PeakWorkingSetSize),
                static_cast<unsigned long long>(before.PagefileUsage),
                static_cast<unsigned long long>(after.PeakPagefileUsage));
    return 0;
}

} // namespace bench
