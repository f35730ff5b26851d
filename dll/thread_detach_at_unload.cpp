#include "thread_detach_at_unload.h"

// On 32-bit x86 the C++ runtime registers the library's unwind tables when
// the library is loaded, and that registration goes through the threading
// library, which gives the loading thread a duplicated thread handle and an
// event. Only that thread's DLL_THREAD_DETACH releases them, and a library
// that is freed while the thread lives gets none: every LoadLibrary and
// FreeLibrary (a host's CoFreeUnusedLibraries, say) would leave a handle and
// an event behind. So before the library goes, its TLS callbacks, which are
// how the runtime hears of threads, get the detach of the unloading thread.
// On x86_64 the tables are registered without the threading library and
// nothing is left behind.
void DetachUnloadingThread(HINSTANCE module) noexcept
{
#if defined(__i386__)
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
