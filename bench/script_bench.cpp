// The object as a script uses it, against the script runtime's own file
// object doing the same, through the script host.
#include "child_process.h"
#include "sections.h"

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
    const auto perOperation = [&](const std::string& kind, const std::string& empty, double batch) {
        std::vector<double> micro;
        const auto& times = batches[kind];
        const auto& loops = batches[empty];
        for (std::size_t r = 0; r < times.size() && r < loops.size(); ++r)
            micro.push_back((times[r] - loops[r]) / batch * 1e6);
        return micro;
    };
    const std::vector<double> bfRead = perOperation("bf-read", "empty-read", readBatch);
    const std::vector<double> fsoRead = perOperation("fso-read", "empty-read", readBatch);
    const std::vector<double> fsoOpen = perOperation("fso-open", "empty-read", readBatch);
    const std::vector<double> bfWrite = perOperation("bf-write", "empty-write", writeBatch);
    const std::vector<double> fsoWrite = perOperation("fso-write", "empty-write", writeBatch);
    Require(!bfRead.empty() && bfRead.size() == fsoRead.size() && !bfWrite.empty(), "the script's batches");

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
    std::snprintf(note, sizeof note, "%zu rounds of batches of %.0f reads and %.0f writes, each batch about 50 ms",
                  bfRead.size(), readBatch, writeBatch);
    report.Note(note);
    report.Note("FSO read: OpenTextFile(f).ReadAll; FSO open+close: Set s = OpenTextFile(f), nothing read");
    report.Note("WriteString: 1024 characters, UTF-16LE; FSO: CreateTextFile(f, True, True).Write");
    // The file object's open and close alone cost it some 0.95 of its whole
    // read here: a reader of the file cannot be much cheaper than that.
    report.Target("Script Read 1 KiB, BinaryFile / FSO", "vbscript_read_vs_fso", readRatio, true, 0.95);
    report.Target("Script WriteString 1 KiB, BinaryFile / FSO", "vbscript_write_string_vs_fso", writeRatio, true, 1.00);
}

} // namespace bench
