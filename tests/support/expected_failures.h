// The failures of the file system as a caller sees them: the code and the
// fixed message of each, written out here rather than taken from the
// product, so that a changed code or message fails the tests.
#pragma once

#include <windows.h>

struct ExpectedFailure {
    HRESULT code;
    const wchar_t* message;
};

inline constexpr ExpectedFailure kExpectOpenFileFailed{static_cast<HRESULT>(0x800402BC),
                                                       L"\u6253\u5F00\u6587\u4EF6\u5931\u8D25"};
inline constexpr ExpectedFailure kExpectReadFileFailed{static_cast<HRESULT>(0x800402BD),
                                                       L"\u8BFB\u6587\u4EF6\u5931\u8D25"};
inline constexpr ExpectedFailure kExpectWriteFileFailed{static_cast<HRESULT>(0x800402BE),
                                                        L"\u5199\u6587\u4EF6\u5931\u8D25"};
inline constexpr ExpectedFailure kExpectCreateFailed{static_cast<HRESULT>(0x800402BF), L"\u521B\u5EFA\u5931\u8D25"};
// The source of every published error object.
inline constexpr wchar_t kExpectErrorSource[] = L"IBinaryFile";
