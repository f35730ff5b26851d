// What a long run watches of its own process, to see a leak.
#pragma once

#include <windows.h>

// The process's private memory: PrivateUsage of GetProcessMemoryInfo, or
// where the platform leaves it unset (Wine), the committed private regions.
SIZE_T PrivateBytes();

DWORD HandleCount();
