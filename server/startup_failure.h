// The start-up failure flag: set by any static object of the library whose
// critical section cannot be initialised; DllMain then fails the load.
#pragma once

void ReportStartupFailure() noexcept;
bool StartupFailed() noexcept;
