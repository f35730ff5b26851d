// Where Wine answers differently from what Windows documents, a test names
// both answers instead of pinning Wine's alone, in the manner of the
// broken() and todo_wine marks of Wine's own tests: off Wine the
// documented value is what is expected, so a run on Windows tells an
// expected difference from a fault. Every use says in a comment what Wine
// does and what Windows documents.
#pragma once

#include "test_environment.h"

#include <utility>

// `onWindows` off Wine, `onWine` under it.
template <typename T>
T WindowsOrWine(T onWindows, T onWine)
{
    return RunningUnderWine() ? std::move(onWine) : std::move(onWindows);
}
