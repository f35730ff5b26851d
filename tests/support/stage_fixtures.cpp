// Stages on a Windows host the fixtures of UnixFixture that Windows can make
// for itself: the large files, sparse, so that they take no disk, as the
// Unix side's truncate makes them.
//
//     stage_fixtures <folder>
#include <windows.h>
#include <winioctl.h>

#include <cstdio>
#include <string>

namespace {

// 0, or the error that stopped it.
DWORD StageSparse(const std::wstring& path, LONGLONG size)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    DWORD returned = 0;
    LARGE_INTEGER end;
    end.QuadPart = size;
    // Without the sparse attribute the file would take its whole size of disk.
    const bool staged = DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr) &&
                        SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    const DWORD error = staged ? 0 : GetLastError();
    CloseHandle(file);
    if (!staged) DeleteFileW(path.c_str());
    return error;
}

// Removes the files that an earlier run left (a failed test may have made
// one under a name that must stay unstaged here).
void EmptyFolder(const std::wstring& folder)
{
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        DeleteFileW((folder + L"\\" + entry.cFileName).c_str());
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fwprintf(stderr, L"usage: stage_fixtures FOLDER\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        std::fwprintf(stderr, L"stage_fixtures: cannot make %ls: error %lu\n", folder.c_str(), GetLastError());
        return 1;
    }
    EmptyFolder(folder);
    const struct {
        const wchar_t* name;
        LONGLONG size;
    } files[] = {
        // 2^31 bytes, one more than a byte array can hold.
        {L"2GiB.bin", 2147483648LL},
        // A 32-bit process cannot hold the buffer and the array of a Read of it at once.
        {L"1.5GiB.bin", 1610612736LL},
        // A 32-bit position would take it for a file of 5 bytes.
        {L"4GiB+5.bin", 4294967301LL},
    };
    int status = 0;
    for (const auto& file : files) {
        const std::wstring path = folder + L"\\" + file.name;
        const DWORD error = StageSparse(path, file.size);
        if (error == 0) {
            std::wprintf(L"staged %ls\n", path.c_str());
        } else {
            std::fwprintf(stderr, L"stage_fixtures: cannot stage %ls as a sparse file: error %lu\n", path.c_str(),
                          error);
            status = 1;
        }
    }
    return status;
}
