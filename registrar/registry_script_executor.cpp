// The registry calls carry no view flag: keys land in the caller's own view.
#include "registry_script_executor.h"

#include "unique_resource.h"

namespace brindlemoss {
namespace {

// KEY_CREATE_SUB_KEY is for the keys nested below, KEY_SET_VALUE for the default and named values.
constexpr REGSAM kWriteAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
// Key names are at most 255 characters.
constexpr DWORD kKeyNameCapacity = 256;

// ERROR_SUCCESS maps to S_OK, so callers may pass on a status without testing it;
// ERROR_ACCESS_DENIED (5) becomes 0x80070005.
HRESULT FromStatus(LONG status)
{
    return HRESULT_FROM_WIN32(status);
}

bool IsMissing(LONG status)
{
    return status == ERROR_FILE_NOT_FOUND;
}

// Works depth first, because RegDeleteKeyExW refuses a key that still has subkeys.
HRESULT DeleteTreeIfPresent(HKEY parent, const wchar_t* name)
{
    HKEY opened = nullptr;
    const LONG status = RegOpenKeyExW(parent, name, 0, KEY_READ, &opened);
    if (IsMissing(status)) return S_OK;
    if (status != ERROR_SUCCESS) return FromStatus(status);
    UniqueHkey key(opened);
    for (;;) {
        wchar_t child[kKeyNameCapacity];
        // Set again on each pass, since the call overwrites it with the length of the name it
        // found.
        DWORD length = kKeyNameCapacity;
        // Always the first: each pass deletes the one it found.
        const LONG found = RegEnumKeyExW(key.get(), 0, child, &length, nullptr, nullptr, nullptr, nullptr);
        if (found == ERROR_NO_MORE_ITEMS) break;
        if (found != ERROR_SUCCESS) return FromStatus(found);
        const HRESULT hr = DeleteTreeIfPresent(key.get(), child);
        // Going on after a failure would find the same child at index 0 again and never end.
        if (FAILED(hr)) return hr;
    }
    // Windows keeps a deleted key until its last handle is closed, so this handle goes first.
    key.reset();
    const LONG deleted = RegDeleteKeyExW(parent, name, 0, 0);
    return IsMissing(deleted) ? S_OK : FromStatus(deleted);
}

// Opened for writing; else for reading only; else created, not volatile.
HRESULT OpenOrCreateKey(HKEY parent, const wchar_t* name, UniqueHkey& key)
{
    HKEY opened = nullptr;
    LONG status = RegOpenKeyExW(parent, name, 0, kWriteAccess, &opened);
    // A key that may only be read still serves as a step on the way to its subkeys; writing a
    // value through this handle fails later, in SetString.
    if (status != ERROR_SUCCESS) status = RegOpenKeyExW(parent, name, 0, KEY_READ, &opened);
    if (status != ERROR_SUCCESS) {
        // Reached after any failed open, not just for a missing key, so the error returned is the
        // one from this call.
        status = RegCreateKeyExW(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, kWriteAccess, nullptr, &opened,
                                 nullptr);
    }
    if (status != ERROR_SUCCESS) return FromStatus(status);
    key.reset(opened);
    return S_OK;
}

HRESULT SetString(HKEY key, const wchar_t* name, const std::wstring& data)
{
    // The size is in bytes and includes the terminating null: "abc" gives (3 + 1) * 2 = 8.
    const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    return FromStatus(
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), bytes));
}

HRESULT RegisterKey(HKEY parent, const ScriptEntry& entry)
{
    if (entry.forceRemove) {
        const HRESULT hr = DeleteTreeIfPresent(parent, entry.name.c_str());
        if (FAILED(hr)) return hr;
    }
    UniqueHkey key;
    HRESULT hr = OpenOrCreateKey(parent, entry.name.c_str(), key);
    if (FAILED(hr)) return hr;
    // Without data in the script, a default value that the key already has is left alone.
    if (entry.data) {
        hr = SetString(key.get(), nullptr, *entry.data);
        if (FAILED(hr)) return hr;
    }
    for (const ScriptEntry& child : entry.entries) {
        // The parser accepts a named value only together with its data, so the optional is filled
        // here.
        hr = child.isNamedValue ? SetString(key.get(), child.name.c_str(), *child.data) : RegisterKey(key.get(), child);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT DeleteValueIfPresent(HKEY key, const ScriptEntry& value)
{
    if (value.noRemove) return S_OK;
    const LONG status = RegDeleteValueW(key, value.name.c_str());
    return IsMissing(status) ? S_OK : FromStatus(status);
}

// Looks at direct children only, because UnregisterKey opens each nested key with access worked
// out for that key.
bool HasValuesToDelete(const ScriptEntry& entry)
{
    for (const ScriptEntry& child : entry.entries) {
        if (child.isNamedValue && !child.noRemove) return true;
    }
    return false;
}

// Children are handled before the key itself, so that subkeys removed here no longer count when
// the key's own turn comes. ForceRemove plays no part: such a key also stays if it still has
// subkeys.
HRESULT UnregisterKey(HKEY parent, const ScriptEntry& entry)
{
    // Deleting a value takes the right to set values; nothing else here
    // needs more than reading.
    const REGSAM access = HasValuesToDelete(entry) ? KEY_READ | KEY_SET_VALUE : KEY_READ;
    HKEY opened = nullptr;
    const LONG status = RegOpenKeyExW(parent, entry.name.c_str(), 0, access, &opened);
    if (IsMissing(status)) return S_OK;
    if (status != ERROR_SUCCESS) return FromStatus(status);
    UniqueHkey key(opened);

    for (const ScriptEntry& child : entry.entries) {
        const HRESULT hr = child.isNamedValue ? DeleteValueIfPresent(key.get(), child) : UnregisterKey(key.get(), child);
        if (FAILED(hr)) return hr;
    }
    // NoRemove keeps this key and its default value, but its block has already been processed
    // above.
    if (entry.noRemove) return S_OK;

    DWORD subkeys = 0;
    // Counted after the children are done: if A holds an existing NoRemove key B, the count is 1
    // and A stays too. Values are not counted and go with the key.
    const LONG queried =
        RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr);
    if (queried != ERROR_SUCCESS) return FromStatus(queried);
    // Subkeys that others put there keep the key, and its default value, alive.
    if (subkeys != 0) return S_OK;
    key.reset();
    const LONG deleted = RegDeleteKeyExW(parent, entry.name.c_str(), 0, 0);
    return IsMissing(deleted) ? S_OK : FromStatus(deleted);
}

} // namespace

HRESULT RegisterScriptRoot(const ScriptRoot& root) noexcept
{
    for (const ScriptEntry& entry : root.keys) {
        const HRESULT hr = RegisterKey(root.key, entry);
        if (FAILED(hr)) {
            UnregisterScriptRoot(root);
            return hr;
        }
    }
    return S_OK;
}

// Stops at the first failure, leaving the later keys of the block untouched.
HRESULT UnregisterScriptRoot(const ScriptRoot& root) noexcept
{
    for (const ScriptEntry& entry : root.keys) {
        const HRESULT hr = UnregisterKey(root.key, entry);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

} // namespace brindlemoss
