// The places that a test program learns at run time from its environment:
// CTest gives every test BRINDLEMOSS_BUILD_TREE, the path of the build tree
// (a Unix path under Wine, a Windows one on Windows), so that the same test
// sources serve any build tree, wherever it lies.
#pragma once

#include <string>

// The Windows name of a path as CTest gives it: a Unix path under Wine
// (drive Z: is the Unix root) or a Windows path with either separator.
std::wstring WindowsPathOf(const std::wstring& path);

// The Windows name of `relative` (with '/' separators) in the build tree;
// empty, with a test failure, when the tree is not given.
std::wstring BuildTreePath(const char* relative);

// The built Brindlemoss.dll.
std::wstring BuiltDllPath();

// A file that the tests' setup staged for failure paths that permissions
// cannot stage: under Wine the Unix side makes every one
// (tests/support/stage_unix_fixtures.sh); on Windows the setup makes the
// large sparse files alone (tests/support/stage_fixtures.cpp), and a disk
// that is full or a file that reads short are not to be had there.
std::wstring UnixFixture(const char* name);

// True for a path of UnixFixture that this host could not stage, whose
// cases a test passes over; never under Wine, where a missing fixture must
// fail the test that needs it.
bool UnstagedFixture(const std::wstring& path);

// Whether this process runs under Wine rather than on Windows.
bool RunningUnderWine();

// A registry script as the build wrote it (AppID.rgs, BinaryFile.rgs).
std::wstring GeneratedRegistryScript(const char* name);

// The client program of the reliability suite.
std::wstring LateBoundClientPath();
