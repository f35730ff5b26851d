// What a long run watches of its own process, to see a leak.
#pragma once

#include <windows.h>

#include <map>

// The process's private memory: PrivateUsage of GetProcessMemoryInfo, or
// where the platform leaves it unset (Wine), the committed private regions.
SIZE_T PrivateBytes();

DWORD HandleCount();

// The process's handles by the system's number of their object type (a
// thread, an event, a file...).
std::map<int, DWORD> HandleCountsByKind();
