// The failures of the file system and their fixed messages, and the routine
// that publishes them as the calling thread's error object.
#pragma once

#include "Brindlemoss.h"

struct FileSystemFailure {
    HRESULT code;
    const wchar_t* message;
};

inline constexpr FileSystemFailure kOpenFileFailed{BF_E_OPENFILE, L"打开文件失败"};
inline constexpr FileSystemFailure kReadFileFailed{BF_E_READFILE, L"读文件失败"};
inline constexpr FileSystemFailure kWriteFileFailed{BF_E_WRITEFILE, L"写文件失败"};
inline constexpr FileSystemFailure kCreateFailed{BF_E_CREATE, L"创建失败"};

// The source named by every published error object.
inline constexpr wchar_t kErrorSource[] = L"IBinaryFile";

// Publishes an error object (GUID CLSID_BinaryFile, source "IBinaryFile",
// description `message`) on the calling thread and returns `code`; when the
// publication itself fails, returns that failure instead and publishes nothing.
// `message` is neither copied nor freed here.
HRESULT ReportFailure(HRESULT code, const wchar_t* message) noexcept;

inline HRESULT ReportFailure(const FileSystemFailure& failure) noexcept
{
    return ReportFailure(failure.code, failure.message);
}

// A failed call closes its file and frees its buffers before it publishes
// the error object: publishing is its last step, so that nothing it does
// afterwards can replace the thread's error object. Releases `owners` in
// order, then reports.
template <class... Owners>
HRESULT ReleaseThenReport(const FileSystemFailure& failure, Owners&... owners) noexcept
{
    (owners.reset(), ...);
    return ReportFailure(failure);
}

// True for the four codes that come with an error object.
constexpr bool IsFileSystemFailure(HRESULT code) noexcept
{
    return code == BF_E_OPENFILE || code == BF_E_READFILE || code == BF_E_WRITEFILE || code == BF_E_CREATE;
}

// Clears the calling thread's error object.
void ClearErrorObject() noexcept;
