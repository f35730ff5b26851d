// The places that a test program learns at run time from its environment:
// CTest gives every test BRINDLEMOSS_BUILD_TREE, the Unix path of the build
// tree, so that the same test sources serve any build tree, wherever it lies.
#pragma once

#include <string>

// The Windows name of a Unix path (drive Z: is the Unix root).
std::wstring WindowsPathOf(const std::string& unixPath);

// The Windows name of `relative` (with '/' separators) in the build tree;
// empty, with a test failure, when the tree is not given.
std::wstring BuildTreePath(const char* relative);

// The built Brindlemoss.dll.
std::wstring BuiltDllPath();

// A file that the Unix side staged for the tests.
std::wstring UnixFixture(const char* name);

// A registry script as the build wrote it (AppID.rgs, BinaryFile.rgs).
std::wstring GeneratedRegistryScript(const char* name);

// The client program of the reliability suite.
std::wstring LateBoundClientPath();
