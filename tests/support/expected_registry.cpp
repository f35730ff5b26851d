/*
 * Builds, as sets of text lines, the registry content a test expects after registration, in the
 * line format that ScratchClassesRoot::Tree produces, so that the two sets compare directly. GUIDs
 * are formatted from the library's own constants, and ServerEntries joins the two partial sets.
 * Keys without a default value, such as "CLSID", are listed too, because the reader gives every
 * key a line.
 */
#include "expected_registry.h"

#include "Brindlemoss.h"

std::wstring RegistryFormOf(const GUID& guid)
{
    // 38 characters (32 digits, 4 hyphens, 2 braces) and the terminating null.
    wchar_t text[39];
    StringFromGUID2(guid, text, ARRAYSIZE(text));
    return text;
}

RegistryTree AppIdEntries()
{
    const std::wstring appId = RegistryFormOf(APPID_Brindlemoss);
    return {
        L"AppID",
        L"AppID\\" + appId + L" = Brindlemoss",
        L"AppID\\Brindlemoss.DLL",
        L"AppID\\Brindlemoss.DLL [AppID] = " + appId,
    };
}

RegistryTree ClassEntries(const std::wstring& modulePath)
{
    const std::wstring clsid = RegistryFormOf(CLSID_BinaryFile);
    const std::wstring classKey = L"CLSID\\" + clsid;
    return {
        L"Brindlemoss.BinaryFile.1 = BinaryFile Class",
        L"Brindlemoss.BinaryFile.1\\CLSID = " + clsid,
        L"Brindlemoss.BinaryFile = BinaryFile Class",
        L"Brindlemoss.BinaryFile\\CLSID = " + clsid,
        L"Brindlemoss.BinaryFile\\CurVer = Brindlemoss.BinaryFile.1",
        L"CLSID",
        classKey + L" = BinaryFile Class",
        classKey + L" [AppID] = " + RegistryFormOf(APPID_Brindlemoss),
        classKey + L"\\ProgID = Brindlemoss.BinaryFile.1",
        classKey + L"\\VersionIndependentProgID = Brindlemoss.BinaryFile",
        classKey + L"\\Programmable",
        classKey + L"\\InprocServer32 = " + modulePath,
        classKey + L"\\InprocServer32 [ThreadingModel] = Apartment",
        classKey + L"\\TypeLib = " + RegistryFormOf(LIBID_BrindlemossLib),
    };
}

RegistryTree Merged(RegistryTree tree, const RegistryTree& more)
{
    tree.insert(more.begin(), more.end());
    return tree;
}

RegistryTree ServerEntries(const std::wstring& modulePath)
{
    return Merged(AppIdEntries(), ClassEntries(modulePath));
}

RegistryTree WithoutTypeLibraryEntries(const RegistryTree& tree)
{
    RegistryTree rest;
    for (const std::wstring& line : tree) {
        // Only the start of the line counts: "TypeLib\{...}" is dropped, while the class's own
        // "CLSID\{...}\TypeLib = ..." stays.
        if (_wcsnicmp(line.c_str(), L"TypeLib", 7) == 0 || _wcsnicmp(line.c_str(), L"Interface", 9) == 0) continue;
        rest.insert(line);
    }
    return rest;
}
