// A fresh registry key per test that stands in for HKEY_CLASSES_ROOT (or
// for another predefined key, HKEY_CURRENT_USER say): the process's key is
// redirected to it, so code under test writes through the real registry
// without touching the prefix's own keys.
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
    // Made below the real HKEY_CURRENT_USER: make a scratch of that key last.
    explicit ScratchClassesRoot(HKEY redirected = HKEY_CLASSES_ROOT);
    ~ScratchClassesRoot();
    ScratchClassesRoot(const ScratchClassesRoot&) = delete;
    ScratchClassesRoot& operator=(const ScratchClassesRoot&) = delete;

    HKEY Key() const { return key_.get(); }
    RegistryTree Tree() const;
    // The tree below `path`, with paths relative to it; empty when it is missing.
    RegistryTree Tree(const std::wstring& path) const;
    // Removes everything below the root, which stays redirected.
    void Clear();

    // Creates the key at `path` below the root, with the missing keys above it.
    brindlemoss::UniqueHkey CreateKey(const std::wstring& path, DWORD options = REG_OPTION_NON_VOLATILE);
    void SetString(const std::wstring& path, const wchar_t* name, const std::wstring& data);
    void SetDword(const std::wstring& path, const wchar_t* name, DWORD data);

private:
    HKEY redirected_;
    std::wstring path_; // below HKEY_CURRENT_USER
    brindlemoss::UniqueHkey key_;
};
