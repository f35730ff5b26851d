// What the runtime keeps of the threads that load and free the library.
#pragma once

#include <windows.h>

// Gives the library's own thread-detach callbacks a DLL_THREAD_DETACH of the
// calling thread (see the .cpp for why 32-bit builds need it): at the end of
// the load for the loading thread, and at the unload for the unloading one.
void DetachRuntimeFromThisThread(HINSTANCE module) noexcept;
