// The object as a script uses it, against the script runtime's own file
// object doing the same, through the script host.
#include "child_process.h"
#include "sections.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace bench {

void ScriptBench(Session& session)
{
    ScratchFolder& scratch = session.scratch;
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
    double readBatch = 0, writeBatch = 0;
    bool started = false;
    std::string transcript;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        transcript += lines[i].text + "\n";
        std::istringstream fields(lines[i].text);
        std::string tag;
        fields >> tag;
        if (tag == "read-batch") fields >> readBatch;
        if (tag == "write-batch") fields >> writeBatch;
        if (started && tag != "done") batches[tag].push_back(lines[i].seconds - lines[i - 1].seconds);
        if (tag == "start") started = true;
    }
    // The script host reports a script's error on its console and still
    // ends with 0, so only the last line tells that it ran through.
    Require(lines.back().text == "done" && readBatch > 0 && writeBatch > 0,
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
    const std::vector<double> bfRead = perOperation("bf-read", "empty-read", readBatch);
    const std::vector<double> fsoRead = perOperation("fso-read", "empty-read", readBatch);
    const std::vector<double> fsoOpen = perOperation("fso-open", "empty-read", readBatch);
    const std::vector<double> bfWrite = perOperation("bf-write", "empty-write", writeBatch);
    const std::vector<double> fsoWrite = perOperation("fso-write", "empty-write", writeBatch);
    Require(!bfRead.empty() && bfRead.size() == fsoRead.size() && !bfWrite.empty(), "the script's batches");

    const double readNoise = noiseOf("bf-read", "empty-read");
    const double writeNoise = noiseOf("bf-write", "empty-write");
    const double readRatio = Median(Ratios(bfRead, fsoRead));
    Report& report = session.report;
    report.Section("Script host (cscript, VBScript): us per operation, empty loop subtracted", "vbscript",
                   {{"BinaryFile", "binary_file_us", 1},
                    {"FileSystemObj", "file_system_object_us", 1},
                    {"ratio", "ratio", 3}});
    report.Row("Read 1 KiB, BF/FSO", {Median(bfRead), Median(fsoRead), readRatio});
    // What the file system alone costs a script: the file object's open and
    // close, with no read and no second call, against its whole read.
    report.Row("FSO open+close / FSO read", {kNaN, Median(fsoOpen), Median(Ratios(fsoOpen, fsoRead))});
    report.Row("BF Read / FSO open+close", {kNaN, kNaN, Median(Ratios(bfRead, fsoOpen))});
    const double writeRatio = Median(Ratios(bfWrite, fsoWrite));
    report.Row("WriteString 1 KiB, BF/FSO", {Median(bfWrite), Median(fsoWrite), writeRatio});
    char note[160];
    std::snprintf(note, sizeof note,
                  "%zu rounds, each batch twice (in turn, then in mirror): %.0f reads and %.0f writes, about 50 ms",
                  bfRead.size(), readBatch, writeBatch);
    report.Note(note);
    std::snprintf(note, sizeof note,
                  "noise, BinaryFile's first batch of a round against its second: read %.3f, write %.3f;"
                  " each target's limit less it",
                  readNoise, writeNoise);
    report.Note(note);
    report.Note("FSO read: OpenTextFile(f).ReadAll; FSO open+close: Set s = OpenTextFile(f), nothing read");
    report.Note("WriteString: 1024 characters, UTF-16LE; FSO: CreateTextFile(f, True, True).Write");
    // The file object's open and close alone cost it some 0.95 of its whole
    // read here: a reader of the file cannot be much cheaper than that. Each
    // target is met only by a margin larger than the noise, so that a run's
    // luck cannot turn the verdict.
    report.Target("Script Read 1 KiB, BinaryFile / FSO", "vbscript_read_vs_fso", readRatio, true,
                  0.95 - readNoise);
    report.Target("Script WriteString 1 KiB, BinaryFile / FSO", "vbscript_write_string_vs_fso",
                  writeRatio, true, 1.00 - writeNoise);
}

} // namespace bench
