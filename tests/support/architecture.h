// The facts that differ between the 64-bit and the 32-bit build, written out
// for the architecture that the test program is built for (the same as the
// DLL's): a test that pins them fails against a DLL built for the other one.
#pragma once

#include <windows.h>
#include <oaidl.h>

#ifdef _WIN64
inline constexpr SYSKIND kTargetSystem = SYS_WIN64;
// The type library's platform subkey, TypeLib\{LIBID}\1.0\0\<platform>.
inline constexpr wchar_t kTypeLibraryPlatform[] = L"win64";
// Table slots are pointers: IUnknown and IDispatch take seven, IBinaryFile
// adds Read, Write and WriteString.
inline constexpr WORD kDispatchTableSize = 56;
inline constexpr WORD kInterfaceTableSize = 80;
inline constexpr SHORT kReadOffset = 56;
inline constexpr SHORT kWriteOffset = 64;
inline constexpr SHORT kWriteStringOffset = 72;
// An assembly's processorArchitecture.
inline constexpr wchar_t kProcessorArchitecture[] = L"amd64";
#else
inline constexpr SYSKIND kTargetSystem = SYS_WIN32;
inline constexpr wchar_t kTypeLibraryPlatform[] = L"win32";
inline constexpr WORD kDispatchTableSize = 28;
inline constexpr WORD kInterfaceTableSize = 40;
inline constexpr SHORT kReadOffset = 28;
inline constexpr SHORT kWriteOffset = 32;
inline constexpr SHORT kWriteStringOffset = 36;
inline constexpr wchar_t kProcessorArchitecture[] = L"x86";
#endif
