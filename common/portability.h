// What differs between the compilers and C++ runtimes that build the tree
// (mingw-w64's GCC with libstdc++, Visual C++ with its own runtime), kept
// here so that the code elsewhere names none of their built-ins.
#pragma once

#include <stdint.h>
#if defined(_MSC_VER)
#include <stdlib.h>
#endif

// The 32-bit x86 GNU runtime registers the library's unwind tables at load
// through the threading library (see dll/runtime_thread_detach.cpp); the
// x86_64 one and Visual C++'s find them in the image and need nothing.
#if defined(__MINGW32__) && defined(__i386__)
#define BRINDLEMOSS_RUNTIME_REGISTERS_UNWIND_TABLES 1
#else
#define BRINDLEMOSS_RUNTIME_REGISTERS_UNWIND_TABLES 0
#endif

#if defined(__GLIBCXX__)
namespace __gnu_cxx {
void __freeres() noexcept;
}
#endif

namespace brindlemoss {

inline uint16_t ByteSwap16(uint16_t value) noexcept
{
#if defined(_MSC_VER)
    return _byteswap_ushort(value);
#else
    return __builtin_bswap16(value);
#endif
}

inline uint32_t ByteSwap32(uint32_t value) noexcept
{
#if defined(_MSC_VER)
    return _byteswap_ulong(value);
#else
    return __builtin_bswap32(value);
#endif
}

// Frees what the C++ runtime allocated for itself at load and keeps to the
// end: libstdc++'s arena for exceptions thrown when memory runs out. Visual
// C++'s runtime keeps no such arena in the library.
inline void ReleaseRuntimeArena() noexcept
{
#if defined(__GLIBCXX__)
    __gnu_cxx::__freeres();
#endif
}

} // namespace brindlemoss
