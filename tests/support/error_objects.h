// Reading the thread's error object back, and a sentinel that shows when a
// call published nothing.
#pragma once

#include <windows.h>

#include <string>

struct ErrorObject {
    bool present = false;
    GUID guid{};
    std::wstring source;
    std::wstring description;
    std::wstring helpFile;
    DWORD helpContext = 0;
};

// GetErrorInfo: takes the thread's current error object (leaving none).
ErrorObject TakeErrorObject();

// Publishes an error object with the description "sentinel"; a call that
// must publish nothing leaves it in place.
void PublishSentinel();

bool IsSentinel(const ErrorObject& error);
