#include "child_process.h"

#include "measurement.h"
#include "support.h"

#include <windows.h>

#include <vector>

namespace bench {

namespace {

// Starts `commandLine` with `output` (inheritable) as its standard output;
// its input and error are ours. The process, or an empty handle when it
// could not be started.
UniqueHandle Start(const std::wstring& commandLine, HANDLE output)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return UniqueHandle();
    const UniqueHandle thread(process.hThread);
    return UniqueHandle(process.hProcess);
}

} // namespace

ChildOutput RunChild(const std::wstring& commandLine, const std::wstring& outputFile)
{
    ChildOutput result;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    UniqueFileHandle output(CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!output) return result;
    const UniqueHandle process = Start(commandLine, output.get());
    output.reset();
    result.started = static_cast<bool>(process);
    if (!result.started) return result;
    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    result.exitCode = code;

    const UniqueFileHandle input(CreateFileW(outputFile.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    char chunk[4096];
    DWORD read = 0;
    while (input && ReadFile(input.get(), chunk, sizeof chunk, &read, nullptr) && read > 0)
        result.text.append(chunk, read);
    DeleteFileW(outputFile.c_str());
    return result;
}

std::vector<TimedLine> RunChildTimed(const std::wstring& commandLine, const std::string& lastLine)
{
    std::vector<TimedLine> lines;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    UniqueHandle readEnd;
    UniqueHandle writeEnd;
    if (!CreatePipe(readEnd.put(), writeEnd.put(), &inheritable, 0)) return lines;
    SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
    const UniqueHandle process = Start(commandLine, writeEnd.get());
    // Ours closed, the pipe ends when the child's end goes.
    writeEnd.reset();
    if (!process) return lines;

    // Until the last line, not until the end of the pipe: a helper that the
    // program started may keep its end open.
    std::string pending;
    bool finished = false;
    char chunk[4096];
    DWORD read = 0;
    while (!finished && ReadFile(readEnd.get(), chunk, sizeof chunk, &read, nullptr) && read > 0) {
        const double arrived = Now();
        pending.append(chunk, read);
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string text = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!text.empty() && text.back() == '\r') text.pop_back();
            finished = finished || text == lastLine;
            lines.push_back(TimedLine{arrived, std::move(text)});
        }
    }
    // Before the wait: whatever the program still writes must find no
    // reader, not a full pipe that would hold it up.
    readEnd.reset();
    WaitForSingleObject(process.get(), INFINITE);
    return lines;
}

} // namespace bench
