#include "test_environment.h"

#include <gtest/gtest.h>

#include <windows.h>

std::wstring WindowsPathOf(const std::wstring& path)
{
    std::wstring windows = (!path.empty() && path[0] == L'/' && path.compare(0, 2, L"//") != 0) ? L"Z:" : L"";
    for (const wchar_t c : path) windows += (c == L'/') ? L'\\' : c;
    return windows;
}

std::wstring BuildTreePath(const char* relative)
{
    wchar_t tree[32768];
    const DWORD length = GetEnvironmentVariableW(L"BRINDLEMOSS_BUILD_TREE", tree, ARRAYSIZE(tree));
    if (length == 0 || length >= ARRAYSIZE(tree)) {
        ADD_FAILURE() << "BRINDLEMOSS_BUILD_TREE is not set: run the tests through ctest";
        return {};
    }
    std::wstring path(tree, length);
    path += L'/';
    for (const char* c = relative; *c; ++c) path += static_cast<wchar_t>(*c);
    return WindowsPathOf(path);
}

// The places below mirror where the build puts each piece (bin/ by the
// DLL's output folder, the others by tests/CMakeLists.txt and dll/).
std::wstring BuiltDllPath() { return BuildTreePath("bin/Brindlemoss.dll"); }
std::wstring UnixFixture(const char* name) { return BuildTreePath((std::string("test-fixtures/") + name).c_str()); }

bool UnstagedFixture(const std::wstring& path)
{
    if (RunningUnderWine()) return false;
    const std::wstring folder = UnixFixture("");
    return path.compare(0, folder.size(), folder) == 0 && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

bool RunningUnderWine()
{
    // Wine's ntdll exports its own version; Windows' has nothing of the name.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::wstring GeneratedRegistryScript(const char* name)
{
    return BuildTreePath((std::string("registry_scripts/") + name).c_str());
}
std::wstring LateBoundClientPath() { return BuildTreePath("tests/reliability/late_bound_client.exe"); }
