// The object as a script uses it, against the script runtime's own file
// object doing the same, through the script host.
#include "child_process.h"
#include "sections.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

namespace bench {

namespace {

// One run of the script in one folder: per-operation figures of each round
// and the noise of each kind.
struct ScriptFigures {
    std::vector<double> bfRead, fsoRead, fsoOpen, bfWrite, fsoWrite;
    double readNoise = 0, writeNoise = 0;
    double readBatch = 0, writeBatch = 0;
};

ScriptFigures RunScriptIn(Session& session, ScratchFolder& scratch)
{
    const std::wstring source = scratch.File(L"script-read.txt");
    const std::wstring bfTarget = scratch.File(L"script-bf.txt");
    const std::wstring fsoTarget = scratch.File(L"script-fso.txt");
    std::string text;
    while (text.size() < kKiB) text += "The quick brown fox jumps over the lazy dog. ";
    text.resize(kKiB);
    WriteFileBytes(source, text.data(), text.size());

    const std::wstring command = L"cscript.exe //nologo \"" + session.script + L"\" \"" + scratch.Path() + L"\" " +
                                 std::to_wstring(session.settings.scriptRounds);
    const std::vector<TimedLine> lines = RunChildTimed(command, "done");
    Require(!lines.empty(), "the script host");

    // A batch's time runs from the line before it to its own line; every
    // kind of batch carries the cost of its loop and of one line, which the
    // empty batch measures.
    std::map<std::string, std::vector<double>> batches;
    ScriptFigures figures;
    bool started = false;
    std::string transcript;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        transcript += lines[i].text + "\n";
        std::istringstream fields(lines[i].text);
        std::string tag;
        fields >> tag;
        if (tag == "read-batch") fields >> figures.readBatch;
        if (tag == "write-batch") fields >> figures.writeBatch;
        if (started && tag != "done") batches[tag].push_back(lines[i].seconds - lines[i - 1].seconds);
        if (tag == "start") started = true;
    }
    // The script host reports a script's error on its console and still
    // ends with 0, so only the last line tells that it ran through.
    Require(lines.back().text == "done" && figures.readBatch > 0 && figures.writeBatch > 0,
            "the script (its output: " + transcript + ")");
    Require(SameFiles(bfTarget, fsoTarget), "WriteString and the file system object writing the same bytes");
    // Each round ran every batch twice (in turn, then in mirror): a round's
    // figure is the two together, less the two empty batches.
    const auto perOperation = [&](const std::string& kind, const std::string& empty, double batch) {
        std::vector<double> micro;
        const auto& times = batches[kind];
        const auto& loops = batches[empty];
        for (std::size_t r = 0; r + 1 < times.size() && r + 1 < loops.size(); r += 2)
            micro.push_back((times[r] + times[r + 1] - loops[r] - loops[r + 1]) / (2 * batch) * 1e6);
        return micro;
    };
    // Like against like: the first of a round's two batches of `kind` over
    // the second. How far that strays from 1, the median over the rounds, is
    // the noise of a ratio between two batches of one round.
    const auto noiseOf = [&](const std::string& kind, const std::string& empty) {
        std::vector<double> distances;
        const auto& times = batches[kind];
        const auto& loops = batches[empty];
        for (std::size_t r = 0; r + 1 < times.size() && r + 1 < loops.size(); r += 2)
            distances.push_back(std::fabs((times[r] - loops[r]) / (times[r + 1] - loops[r + 1]) - 1));
        return Median(distances);
    };
    figures.bfRead = perOperation("bf-read", "empty-read", figures.readBatch);
    figures.fsoRead = perOperation("fso-read", "empty-read", figures.readBatch);
    figures.fsoOpen = perOperation("fso-open", "empty-read", figures.readBatch);
    figures.bfWrite = perOperation("bf-write", "empty-write", figures.writeBatch);
    figures.fsoWrite = perOperation("fso-write", "empty-write", figures.writeBatch);
    Require(!figures.bfRead.empty() && figures.bfRead.size() == figures.fsoRead.size() && !figures.bfWrite.empty(),
            "the script's batches");
    figures.readNoise = noiseOf("bf-read", "empty-read");
    figures.writeNoise = noiseOf("bf-write", "empty-write");
    return figures;
}

} // namespace

void ScriptBench(Session& session)
{
    // On a disk, the file system writes a replaced file back as it is
    // closed, and both contenders wait for that: it is most of a small
    // write's time, and it varies more than the contenders differ. The
    // targets are therefore taken in a folder in memory when the run has
    // one (make bench makes it); the disk's figures are shown beside them.
    const ScriptFigures onDisk = RunScriptIn(session, session.scratch);
    std::unique_ptr<ScratchFolder> memory;
    if (!session.memoryFolder.empty()) memory = std::make_unique<ScratchFolder>(session.memoryFolder + L"\\script");
    const ScriptFigures inMemory = memory ? RunScriptIn(session, *memory) : ScriptFigures{};
    const ScriptFigures& judged = memory ? inMemory : onDisk;
    const std::string where = memory ? " in memory" : " on disk";

    Report& report = session.report;
    report.Section("Script host (cscript, VBScript): us per operation, empty loop subtracted", "vbscript",
                   {{"BinaryFile", "binary_file_us", 1},
                    {"FileSystemObj", "file_system_object_us", 1},
                    {"ratio", "ratio", 3},
                    {"noise", "noise", 3}});
    const auto rows = [&](const ScriptFigures& figures, const std::string& suffix) {
        report.Row("Read 1 KiB, " + suffix, {Median(figures.bfRead), Median(figures.fsoRead),
                                                        Median(Ratios(figures.bfRead, figures.fsoRead)),
                                                        figures.readNoise});
        report.Row("WriteString 1 KiB, " + suffix, {Median(figures.bfWrite), Median(figures.fsoWrite),
                                                               Median(Ratios(figures.bfWrite, figures.fsoWrite)),
                                                               figures.writeNoise});
    };
    rows(onDisk, "disk");
    if (memory) rows(inMemory, "memory");
    // What the file system alone costs a script: the file object's open and
    // close, with no read and no second call, against its whole read.
    report.Row("FSO open+close / FSO read",
               {kNaN, Median(judged.fsoOpen), Median(Ratios(judged.fsoOpen, judged.fsoRead)), kNaN});
    report.Row("BF Read / FSO open+close", {kNaN, kNaN, Median(Ratios(judged.bfRead, judged.fsoOpen)), kNaN});
    char note[200];
    std::snprintf(note, sizeof note,
                  "%zu rounds in each folder, each batch twice (in turn, then in mirror): %.0f reads and %.0f writes,"
                  " about 50 ms",
                  judged.bfRead.size(), judged.readBatch, judged.writeBatch);
    report.Note(note);
    report.Note("noise: BinaryFile's first batch of a round against its second; each target's limit less it");
    report.Note("ratio: BinaryFile / FileSystemObject; the open+close rows and the targets:" + where);
    report.Note("FSO read: OpenTextFile(f).ReadAll; FSO open+close: Set s = OpenTextFile(f), nothing read");
    report.Note("WriteString: 1024 characters, UTF-16LE; FSO: CreateTextFile(f, True, True).Write");
    report.Note(memory ? "targets in memory: on disk, writing a replaced file back at its close is most of a write"
                       : "targets on disk: the run was given no folder in memory (--memory-folder)");
    // The file object's open and close alone cost it some 0.95 of its whole
    // read here: a reader of the file cannot be much cheaper than that. Each
    // target is met only by a margin larger than the noise, so that a run's
    // luck cannot turn the verdict.
    const double readRatio = Median(Ratios(judged.bfRead, judged.fsoRead));
    const double writeRatio = Median(Ratios(judged.bfWrite, judged.fsoWrite));
    report.Target("Script Read 1 KiB" + where + ", BinaryFile / FSO", "vbscript_read_vs_fso", readRatio, true,
                  0.95 - judged.readNoise);
    report.Target("Script WriteString 1 KiB" + where + ", BinaryFile / FSO", "vbscript_write_string_vs_fso",
                  writeRatio, true, 1.00 - judged.writeNoise);
}

} // namespace bench
