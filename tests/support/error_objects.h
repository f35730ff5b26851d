// Reading the thread's error object back, a sentinel that shows when a call
// published nothing, and the expectations built on both.
#pragma once

#include "expected_failures.h"

#include <windows.h>
#include <gtest/gtest.h>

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

// Each of these takes the thread's error object and puts the sentinel back
// for the next call, so that they can follow one call after another.
//
// The calls since the sentinel published nothing: the sentinel is still
// there, or a refused call cleared it.
::testing::AssertionResult NothingPublished();
// The thread has no error object: what a call leaves that failed with a
// code that comes without one.
::testing::AssertionResult NoErrorObjectLeft();
// The last call published `failure`'s own error object: its message, the
// object's source and the class's GUID.
::testing::AssertionResult Published(const ExpectedFailure& failure);
// What a call that answered `code` leaves: the failure's own error object
// for the file system's four codes, none for any other failure, and the
// sentinel untouched for S_OK.
::testing::AssertionResult PublishedFor(HRESULT code);
