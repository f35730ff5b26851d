#include "runtime_thread_detach.h"

#include "portability.h"

// On 32-bit x86 the C++ runtime registers the library's unwind tables while
// the library is loaded, and that registration goes through the threading
// library, which gives the loading thread a record of its own: a duplicated
// thread handle and an event. Only a DLL_THREAD_DETACH on that thread
// releases the record, and the loader sends none to a library that is freed
// while the thread lives: every load would leave a handle and an event
// behind whenever the library is freed on another thread than the one that
// loaded it, as a host's thread pool frees it (CoFreeUnusedLibraries on
// whichever thread runs it). So the library's TLS callbacks, which are how
// the runtime hears of threads, get the detach of the loading thread once
// the load is done. The unloading thread gets one too before the library
// goes: a thread whose calls reached the threading library (through an
// exception thrown inside the library, say) has a record as well.
//
// On x86_64 the unwind tables are part of the image and the system finds
// them without the runtime: nothing that the library does at load or in an
// ordinary call reaches the threading library, and no record is made. The
// same holds for Visual C++'s runtime on either architecture, whose TLS
// callbacks (thread_local destructors) must hear of no thread's end early.
void DetachRuntimeFromThisThread(HINSTANCE module) noexcept
{
#if BRINDLEMOSS_RUNTIME_REGISTERS_UNWIND_TABLES
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_TLS];
    if (entry.VirtualAddress == 0) return;
    const auto* tls = reinterpret_cast<const IMAGE_TLS_DIRECTORY*>(base + entry.VirtualAddress);
    // AddressOfCallBacks is an address in the loaded image, not an offset.
    auto* const* callbacks = reinterpret_cast<PIMAGE_TLS_CALLBACK const*>(tls->AddressOfCallBacks);
    for (; callbacks && *callbacks; ++callbacks) (*callbacks)(module, DLL_THREAD_DETACH, nullptr);
#else
    (void)module;
#endif
}
