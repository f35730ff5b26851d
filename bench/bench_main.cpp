// The object's methods timed against the least work each must do, in one
// process, side by side: ratios hold on a shared machine where absolute
// times do not. Prints a table and writes the same figures as JSON.
//
//   bench.exe [--quick] [--only NAME] [--output DIR] [--script FILE]
//             [--memory-folder MEMORY]
//       the whole run, or one section of it (read, small-write, write,
//       write-string, calls, memory, script); --quick: fewer rounds. The figures go to
//       DIR\results.json and the scratch files to DIR\scratch (DIR: this
//       program's folder unless given); FILE is bench.vbs, which the
//       script section needs, and MEMORY a folder on a file system in
//       memory, where it runs the script a second time.
//   bench.exe --peak-memory FILE
//       one Read of FILE in a fresh process, printing its memory counters
#include "module_path.h"
#include "sections.h"

#include <cstdio>
#include <cwchar>
#include <new>
#include <string>

using namespace bench;

namespace {

const struct {
    const wchar_t* name;
    void (*run)(Session&);
} kSections[] = {
    {L"read", &ReadBench},
    // Before the large writes, whose pages the system is still writing back
    // for a while after them.
    {L"small-write", &SmallWriteBench},
    {L"write", &WriteBench},
    {L"write-string", &WriteStringBench},
    {L"calls", &CallBench},
    {L"memory", &MemoryBench},
    {L"script", &ScriptBench},
};

struct Options {
    Settings settings;
    std::wstring only;
    std::wstring output;
    std::wstring script;
    std::wstring memoryFolder;
};

// --quick: a few rounds of each, for a look rather than for figures.
Settings QuickSettings()
{
    Settings quick;
    quick.smallRounds = 3;
    quick.largeRounds = 1;
    quick.largeWriteRounds = 1;
    quick.textRounds = 1;
    quick.scriptRounds = 9;
    quick.memoryRuns = 1;
    return quick;
}

bool IsSection(const std::wstring& name)
{
    for (const auto& section : kSections)
        if (name == section.name) return true;
    return false;
}

constexpr char kUsage[] =
    "usage: bench.exe [--quick] [--only SECTION] [--output DIR] [--script FILE] [--memory-folder DIR]\n"
    "       bench.exe --peak-memory FILE\n"
    "sections: read, small-write, write, write-string, calls, memory, script\n";

// False, having said why, when the command line is not one this program
// takes: better than a long run that measures the wrong thing.
bool ParseOptions(int argc, wchar_t** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::wstring option = argv[i];
        std::wstring* value = option == L"--only"     ? &options.only
                              : option == L"--output" ? &options.output
                              : option == L"--script" ? &options.script
                              : option == L"--memory-folder" ? &options.memoryFolder
                                                      : nullptr;
        if (option == L"--quick") {
            options.settings = QuickSettings();
        } else if (!value) {
            std::fprintf(stderr, "bench: unknown argument \"%ls\"\n%s", option.c_str(), kUsage);
            return false;
        } else if (i + 1 == argc) {
            std::fprintf(stderr, "bench: %ls needs a value\n%s", option.c_str(), kUsage);
            return false;
        } else {
            *value = argv[++i];
        }
    }
    if (!options.only.empty() && !IsSection(options.only)) {
        std::fprintf(stderr, "bench: no section \"%ls\"\n%s", options.only.c_str(), kUsage);
        return false;
    }
    if (options.script.empty() && (options.only.empty() || options.only == L"script")) {
        std::fprintf(stderr, "bench: the script section needs --script, the path of bench.vbs\n");
        return false;
    }
    return true;
}

// The folder of this program: where the figures go unless told otherwise.
std::wstring FolderOf(const std::wstring& program)
{
    const std::size_t slash = program.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : program.substr(0, slash);
}

std::string PlatformName()
{
    using VersionFunction = const char*(CDECL*)();
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto version = reinterpret_cast<VersionFunction>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")));
    return version ? std::string("Wine ") + version() : std::string("Windows");
}

int RunBench(const Options& options)
{
    std::wstring program;
    Require(brindlemoss::GetModulePath(nullptr, program), "the program's own path");
    const std::wstring output = options.output.empty() ? FolderOf(program) : options.output;
    ScratchFolder scratch(output + L"\\scratch");
    const ComPtr<IBinaryFile> file = CreateObject();
    Report report;
    Session session{options.settings, file.Get(), scratch, report, program, options.script, options.memoryFolder};
    for (const auto& section : kSections) {
        if (!options.only.empty() && options.only != section.name) continue;
        std::fprintf(stderr, "%ls...\n", section.name);
        section.run(session);
    }

    report.Platform(PlatformName());
    report.Print();
    const std::wstring json = output + L"\\results.json";
    Require(report.WriteJson(json), "writing results.json");
    std::printf("\nFigures written to %ls\n", json.c_str());
    const std::vector<std::string> missed = report.MissedTargets();
    for (const std::string& name : missed) std::fprintf(stderr, "bench: target missed: %s\n", name.c_str());
    return missed.empty() ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int status = 0;
    try {
        Options options;
        if (argc == 3 && std::wcscmp(argv[1], L"--peak-memory") == 0)
            status = MeasurePeakMemory(argv[2]);
        else
            status = ParseOptions(argc, argv, options) ? RunBench(options) : 2;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "bench: %s\n", failure.what());
        status = 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "bench: out of memory\n");
        status = 1;
    }
    CoUninitialize();
    return status;
}
