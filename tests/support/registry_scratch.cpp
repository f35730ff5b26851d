/*
 * Redirects a predefined registry key to a scratch key under HKEY_CURRENT_USER and turns what
 * lands there into a set of text lines that tests compare. The constructor makes the key and then
 * redirects; the destructor undoes this in reverse. Reads and fixture writes go through the
 * scratch key's own handle, not through the redirected key. Registry calls that fail are mostly
 * reported as test failures rather than returned.
 */
#include "registry_scratch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <sstream>

namespace {

constexpr wchar_t kScratchParent[] = L"Software\\Brindlemoss tests";

std::wstring ValueText(DWORD type, const std::wstring& data)
{
    if (type != REG_SZ) return L"(type " + std::to_wstring(type) + L")";
    return data;
}

void AppendTree(HKEY key, const std::wstring& path, RegistryTree& tree)
{
    // The default value has an empty name and may turn up anywhere in the enumeration, so the
    // key's own line is held back until all values are read.
    std::wstring keyLine = path;
    for (DWORD index = 0;; ++index) {
        wchar_t name[16384];
        DWORD nameLength = ARRAYSIZE(name);
        DWORD type = 0;
        wchar_t data[4096] = {};
        // One character is kept back from the zeroed buffer. The text is cut at the first null
        // within the returned size: "abc" stored with its terminator is 8 bytes, 4 characters, and
        // reads as 3. Longer data than fits fails the test and ends this key's values, though its
        // subkeys are still walked.
        DWORD dataBytes = sizeof data - sizeof(wchar_t);
        const LONG status = RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                                          reinterpret_cast<BYTE*>(data), &dataBytes);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) {
            ADD_FAILURE() << "RegEnumValueW: " << status;
            break;
        }
        const std::wstring text = ValueText(type, std::wstring(data, wcsnlen(data, dataBytes / sizeof(wchar_t))));
        if (nameLength == 0) {
            keyLine += L" = " + text;
        } else {
            tree.insert(path + L" [" + std::wstring(name, nameLength) + L"] = " + text);
        }
    }
    // The root has an empty path and gets no line, so its default value is not shown; its named
    // values are.
    if (!path.empty()) tree.insert(keyLine);

    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = ARRAYSIZE(name);
        const LONG status = RegEnumKeyExW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) {
            ADD_FAILURE() << "RegEnumKeyExW: " << status;
            break;
        }
        brindlemoss::UniqueHkey child;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, child.put()) != ERROR_SUCCESS) {
            ADD_FAILURE() << "cannot open a key of the tree";
            continue;
        }
        AppendTree(child.get(), path.empty() ? name : path + L"\\" + name, tree);
    }
}

} // namespace

ScratchClassesRoot::ScratchClassesRoot(HKEY redirected) : redirected_(redirected)
{
    static std::atomic<unsigned> serial{0};
    std::wostringstream path;
    // Process 1234 gets "1234-0", then "1234-1", so concurrent test processes and successive
    // fixtures do not share a key.
    path << kScratchParent << L"\\" << GetCurrentProcessId() << L"-" << serial++;
    path_ = path.str();
    // A killed process with the same id may have left this key behind; failure because there is
    // none is ignored.
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        key_.put(), nullptr) != ERROR_SUCCESS) {
        ADD_FAILURE() << "cannot make the scratch key";
        return;
    }
    if (RegOverridePredefKey(redirected_, key_.get()) != ERROR_SUCCESS) {
        ADD_FAILURE() << "cannot redirect the predefined key";
    }
}

ScratchClassesRoot::~ScratchClassesRoot()
{
    // The redirection must end first: if HKEY_CURRENT_USER was the redirected key, the deletions
    // below would otherwise look for the path inside the scratch key.
    RegOverridePredefKey(redirected_, nullptr);
    key_.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    // Kept while another test process still has its own key there.
    RegDeleteKeyW(HKEY_CURRENT_USER, kScratchParent);
}

RegistryTree ScratchClassesRoot::Tree() const
{
    RegistryTree tree;
    AppendTree(key_.get(), L"", tree);
    return tree;
}

RegistryTree ScratchClassesRoot::Tree(const std::wstring& path) const
{
    RegistryTree tree;
    brindlemoss::UniqueHkey below;
    // A key that exists but holds nothing, or only a default value, also gives an empty tree.
    if (RegOpenKeyExW(key_.get(), path.c_str(), 0, KEY_READ, below.put()) == ERROR_SUCCESS) {
        AppendTree(below.get(), L"", tree);
    }
    return tree;
}

void ScratchClassesRoot::Clear()
{
    // A null subkey empties the key itself.
    EXPECT_EQ(RegDeleteTreeW(key_.get(), nullptr), ERROR_SUCCESS);
}

brindlemoss::UniqueHkey ScratchClassesRoot::CreateKey(const std::wstring& path, DWORD options)
{
    brindlemoss::UniqueHkey key;
    const LONG status =
        RegCreateKeyExW(key_.get(), path.c_str(), 0, nullptr, options, KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
    EXPECT_EQ(status, ERROR_SUCCESS) << "creating a key of the fixture";
    if (status != ERROR_SUCCESS) key.release();
    return key;
}

void ScratchClassesRoot::SetString(const std::wstring& path, const wchar_t* name, const std::wstring& data)
{
    const brindlemoss::UniqueHkey key = CreateKey(path);
    // The size counts the terminator: "ab" is stored as 6 bytes.
    const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    EXPECT_EQ(RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), bytes),
              ERROR_SUCCESS);
}

// Tree() shows such a value as "(type 4)", so trees that differ only in the number compare equal.
void ScratchClassesRoot::SetDword(const std::wstring& path, const wchar_t* name, DWORD data)
{
    const brindlemoss::UniqueHkey key = CreateKey(path);
    EXPECT_EQ(RegSetValueExW(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data),
              ERROR_SUCCESS);
}
