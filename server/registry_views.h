// The two registry views of a 64-bit system (WoW64). The programmatic
// identifiers, AppID and TypeLib are one key for both views; CLSID and
// Interface are one per view, in the machine's classes and in the user's.
// So while the other architecture's copy of the library is registered,
// unregistering this one must leave the shared keys to it and remove only
// what is this view's own.
#pragma once

#include <windows.h>

#include <string>

// True when the other view's class key of `clsid` below `classesRoot` has
// an InprocServer32 that names a file other than `ownPath`: the other
// architecture's copy. A system without a second view (32-bit Windows) has
// no such key.
bool OtherViewRegistersClass(HKEY classesRoot, const CLSID& clsid, const std::wstring& ownPath);

// Removes this view's class key of `clsid` with everything below it.
HRESULT RemoveOwnClassKey(HKEY classesRoot, const CLSID& clsid);

// Removes `path` below `classesRoot` in this view, with everything below
// it; a key that is not there is no failure.
HRESULT RemoveOwnKeyTree(HKEY classesRoot, const std::wstring& path) noexcept;
