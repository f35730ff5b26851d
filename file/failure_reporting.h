// The failures of the file system and their fixed messages, and the routine
// that publishes them as the calling thread's error object.
#pragma once

#include "Brindlemoss.h"

namespace brindlemoss {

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

} // namespace brindlemoss

// Publishes an error object (GUID CLSID_BinaryFile, source "IBinaryFile",
// description `message`) on the calling thread and returns `code`; when the
// publication itself fails, returns that failure instead and publishes nothing.
// `message` is neither copied nor freed here.
HRESULT ReportFailure(HRESULT code, const wchar_t* message) noexcept;

inline HRESULT ReportFailure(const brindlemoss::FileSystemFailure& failure) noexcept
{
    return ReportFailure(failure.code, failure.message);
}
