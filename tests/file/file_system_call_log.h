// The calls to the file system that the code of one module makes, seen
// without changing that code: for the owner's life, the module's import
// entries for kernel32's GetFileAttributesW, CreateDirectoryW, CreateFileW
// and WriteFile lead to recorders, which note the call and call on.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

class FileSystemCallLog {
public:
    // How a file was asked to be opened.
    struct Open {
        std::wstring path;
        DWORD access;
        DWORD sharing;
        bool inheritable;
        DWORD disposition;
        DWORD flagsAndAttributes;
        bool operator==(const Open& other) const
        {
            return path == other.path && access == other.access && sharing == other.sharing &&
                   inheritable == other.inheritable && disposition == other.disposition &&
                   flagsAndAttributes == other.flagsAndAttributes;
        }
    };

    // One log at a time: a second one while another is attached attaches to
    // nothing.
    explicit FileSystemCallLog(HMODULE module);
    ~FileSystemCallLog();
    FileSystemCallLog(const FileSystemCallLog&) = delete;
    FileSystemCallLog& operator=(const FileSystemCallLog&) = delete;

    // Every entry was found, held kernel32's own function and now leads to
    // its recorder.
    bool Attached() const { return attached_; }

    // What the thread that made the log asked since it was made or last
    // cleared; other threads' calls pass unrecorded.
    int ExistenceTests() const { return existenceTests_; }
    const std::vector<std::wstring>& CreationAttempts() const { return creations_; }
    const std::vector<Open>& Opens() const { return opens_; }
    // The byte count of each WriteFile, in order.
    const std::vector<DWORD>& Transfers() const { return transfers_; }
    void Clear();

private:
    static DWORD WINAPI RecordExistenceTest(LPCWSTR path);
    static BOOL WINAPI RecordCreation(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
    static HANDLE WINAPI RecordOpen(LPCWSTR path, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES security,
                                    DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);
    static BOOL WINAPI RecordTransfer(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written,
                                      LPOVERLAPPED overlapped);
    static FileSystemCallLog* Recording();
    void Restore();

    struct Entry {
        void** slot;
        void* original;
    };
    std::vector<Entry> entries_; // those that lead to a recorder now
    bool attached_ = false;
    DWORD thread_ = GetCurrentThreadId();
    int existenceTests_ = 0;
    std::vector<std::wstring> creations_;
    std::vector<Open> opens_;
    std::vector<DWORD> transfers_;

    static std::atomic<FileSystemCallLog*> active_;
};
