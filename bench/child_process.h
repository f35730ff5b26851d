// Programs that the bench runs beside itself: its own copy for a clean
// memory count, and the script host.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct ChildOutput {
    bool started = false;
    unsigned long exitCode = 0;
    std::string text; // what it wrote to its standard output
};

// Runs `commandLine` to its end. Its standard output goes to `outputFile`
// and is read back afterwards: helpers that the program starts on demand
// may hold a pipe open long after it has ended, but not our reading of a file.
ChildOutput RunChild(const std::wstring& commandLine, const std::wstring& outputFile);

struct TimedLine {
    double seconds; // on Now()'s clock, when the line arrived
    std::string text;
};

// Runs `commandLine` and takes its standard output through a pipe line by
// line, each with the time it arrived, up to and including the line
// `lastLine`; then waits for the program to end. A script has no clock
// finer than a few milliseconds, but it can tell us when it gets somewhere.
// Empty when the program could not be started; short of `lastLine` when it
// stopped early.
std::vector<TimedLine> RunChildTimed(const std::wstring& commandLine, const std::string& lastLine);

} // namespace bench
