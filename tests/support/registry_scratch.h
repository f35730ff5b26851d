// A fresh registry key per test that stands in for HKEY_CLASSES_ROOT: the
// process's classes root is redirected to it, so code under test writes
// through the real registry without touching the prefix's own classes.
#pragma once

#include "unique_resource.h"

#include <windows.h>

#include <set>
#include <string>

// One line per key below a root, "path" or "path = default", and one per
// named value, "path [name] = data"; data that is not REG_SZ is shown as
// "(type N)". A set, so that two trees compare without regard to order.
using RegistryTree = std::set<std::wstring>;

class ScratchClassesRoot {
public:
    ScratchClassesRoot();
    ~ScratchClassesRoot();
    ScratchClassesRoot(const ScratchClassesRoot&) = delete;
    ScratchClassesRoot& operator=(const ScratchClassesRoot&) = delete;

    HKEY Key() const { return key_.get(); }
    RegistryTree Tree() const;
    // Removes everything below the root, which stays redirected.
    void Clear();

    // Creates the key at `path` below the root, with the missing keys above it.
    brindlemoss::UniqueHkey CreateKey(const std::wstring& path, DWORD options = REG_OPTION_NON_VOLATILE);
    void SetString(const std::wstring& path, const wchar_t* name, const std::wstring& data);
    void SetDword(const std::wstring& path, const wchar_t* name, DWORD data);

private:
    std::wstring path_; // below HKEY_CURRENT_USER
    brindlemoss::UniqueHkey key_;
};
