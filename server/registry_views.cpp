#include "registry_views.h"

#include "guid_text.h"
#include "unique_resource.h"

namespace {

// The view that the other architecture's programs see.
constexpr REGSAM kOtherView = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;

std::wstring ClassKeyOf(const CLSID& clsid) { return std::wstring(L"CLSID\\") + brindlemoss::RegistryForm(clsid).text; }

// A 64-bit process runs on a 64-bit system, which has the 32-bit view; a
// 32-bit process sees a second view only under WoW64. Elsewhere (32-bit
// Windows) a request for the other view is ignored and opens this view's
// own key, which must not pass for the other architecture's.
bool SystemHasOtherView() noexcept
{
    BOOL wow64 = FALSE;
    return sizeof(void*) == 8 || (IsWow64Process(GetCurrentProcess(), &wow64) && wow64);
}

} // namespace

bool OtherViewRegistersClass(HKEY classesRoot, const CLSID& clsid, const std::wstring& ownPath)
{
    if (!SystemHasOtherView()) return false;
    brindlemoss::UniqueHkey key;
    const std::wstring path = ClassKeyOf(clsid) + L"\\InprocServer32";
    if (RegOpenKeyExW(classesRoot, path.c_str(), 0, KEY_QUERY_VALUE | kOtherView, key.put()) != ERROR_SUCCESS) {
        return false;
    }
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key.get(), nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    // Sized by the value itself: the other copy's path may pass MAX_PATH.
    std::wstring server(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(server.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(server.data()), &size) !=
        ERROR_SUCCESS) {
        return false;
    }
    return CompareStringOrdinal(server.c_str(), -1, ownPath.c_str(), -1, TRUE) != CSTR_EQUAL;
}

HRESULT RemoveOwnKeyTree(HKEY classesRoot, const std::wstring& path) noexcept
{
    const LONG status = RegDeleteTreeW(classesRoot, path.c_str());
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return S_OK;
    return HRESULT_FROM_WIN32(status);
}

HRESULT RemoveOwnClassKey(HKEY classesRoot, const CLSID& clsid) { return RemoveOwnKeyTree(classesRoot, ClassKeyOf(clsid)); }
