#include "registry_views.h"

#include "guid_text.h"
#include "interface_boundary.h"
#include "unique_resource.h"

namespace {

// The view that the other architecture's programs see.
constexpr REGSAM kOtherView = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;

std::wstring ClassKeyOf(const CLSID& clsid) { return std::wstring(L"CLSID\\") + brindlemoss::RegistryForm(clsid).text; }

} // namespace

bool OtherViewRegistersClass(const CLSID& clsid, const std::wstring& ownPath) noexcept
{
    try {
        brindlemoss::UniqueHkey key;
        const std::wstring path = ClassKeyOf(clsid) + L"\\InprocServer32";
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE | kOtherView, key.put()) != ERROR_SUCCESS) {
            return false;
        }
        wchar_t server[MAX_PATH + 1] = {};
        DWORD size = sizeof(server) - sizeof(wchar_t);
        DWORD type = 0;
        if (RegQueryValueExW(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(server), &size) !=
            ERROR_SUCCESS) {
            return false;
        }
        if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
        // A system without a second view answers with this view's own key.
        return CompareStringOrdinal(server, -1, ownPath.c_str(), -1, TRUE) != CSTR_EQUAL;
    } catch (...) {
        return false;
    }
}

HRESULT RemoveOwnKeyTree(const std::wstring& path) noexcept
{
    const LONG status = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return S_OK;
    return HRESULT_FROM_WIN32(status);
}

HRESULT RemoveOwnClassKey(const CLSID& clsid) noexcept
{
    return brindlemoss::InterfaceBoundary([&] { return RemoveOwnKeyTree(ClassKeyOf(clsid)); });
}
