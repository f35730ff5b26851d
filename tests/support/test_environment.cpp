#include "test_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

std::wstring WindowsPathOf(const std::string& unixPath)
{
    std::wstring path = L"Z:";
    for (const char c : unixPath) path += (c == '/') ? L'\\' : wchar_t(c);
    return path;
}

std::wstring BuildTreePath(const char* relative)
{
    const char* tree = std::getenv("BRINDLEMOSS_BUILD_TREE");
    if (!tree || !*tree) {
        ADD_FAILURE() << "BRINDLEMOSS_BUILD_TREE is not set: run the tests through ctest";
        return {};
    }
    return WindowsPathOf(std::string(tree) + "/" + relative);
}

// The places below mirror where the build puts each piece (bin/ by the
// DLL's output folder, the others by tests/CMakeLists.txt and dll/).
std::wstring BuiltDllPath() { return BuildTreePath("bin/Brindlemoss.dll"); }
std::wstring UnixFixture(const char* name) { return BuildTreePath((std::string("test-fixtures/") + name).c_str()); }
std::wstring GeneratedRegistryScript(const char* name)
{
    return BuildTreePath((std::string("registry_scripts/") + name).c_str());
}
std::wstring LateBoundClientPath() { return BuildTreePath("tests/reliability/late_bound_client.exe"); }
