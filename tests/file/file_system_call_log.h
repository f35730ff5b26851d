// The existence tests and directory creations that the code of one module
// asks of the system, seen without changing that code: for the owner's life,
// the module's import entries for kernel32's GetFileAttributesW and
// CreateDirectoryW lead to recorders, which note the path and call on.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

class FileSystemCallLog {
public:
    // One log at a time: a second one while another is attached attaches to
    // nothing.
    explicit FileSystemCallLog(HMODULE module);
    ~FileSystemCallLog();
    FileSystemCallLog(const FileSystemCallLog&) = delete;
    FileSystemCallLog& operator=(const FileSystemCallLog&) = delete;

    // Both entries were found, held kernel32's own functions and now lead
    // to the recorders.
    bool Attached() const { return attached_; }

    // What the thread that made the log asked since it was made or last
    // cleared; other threads' calls pass unrecorded.
    int ExistenceTests() const { return existenceTests_; }
    const std::vector<std::wstring>& CreationAttempts() const { return creations_; }
    void Clear();

private:
    static DWORD WINAPI RecordExistenceTest(LPCWSTR path);
    static BOOL WINAPI RecordCreation(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
    static FileSystemCallLog* Recording();

    void** existenceEntry_ = nullptr;
    void** creationEntry_ = nullptr;
    bool attached_ = false;
    DWORD thread_ = GetCurrentThreadId();
    int existenceTests_ = 0;
    std::vector<std::wstring> creations_;

    static std::atomic<FileSystemCallLog*> active_;
};
