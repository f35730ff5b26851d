#include "startup_failure.h"

namespace {
// Constant-initialised, so it is false before any static object runs.
bool g_startupFailed = false;
} // namespace

void ReportStartupFailure() noexcept { g_startupFailed = true; }
bool StartupFailed() noexcept { return g_startupFailed; }
