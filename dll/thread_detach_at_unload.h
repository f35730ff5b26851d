// What the runtime learns of the unloading thread when the library is freed.
#pragma once

#include <windows.h>

// Gives the library's own thread-detach callbacks the unloading thread's
// DLL_THREAD_DETACH, which the loader does not send to a library that is
// freed (see the .cpp for why 32-bit builds need it).
void DetachUnloadingThread(HINSTANCE module) noexcept;
