// Running one of the registry scripts that the library carries.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <string>

// A GUID as the registry writes it: braces, upper-case digits, 38 characters.
struct RegistryForm {
    explicit RegistryForm(const GUID& guid) noexcept { StringFromGUID2(guid, text, ARRAYSIZE(text)); }
    wchar_t text[39] = {};
};

struct ReplacementPair {
    const wchar_t* name;
    const wchar_t* value;
};

// Runs the script of resource "REGISTRY" `resourceId` of this library with
// a registrar of its own, after adding the `extra` pairs (ended by a null
// name), the module's common replacements and "Module", the library's own
// path.
HRESULT RunRegistryScript(UINT resourceId, bool registering, const ReplacementPair* extra) noexcept;

// The full path of `module`; HRESULT_FROM_WIN32 of the error when it cannot
// be had, and of ERROR_INSUFFICIENT_BUFFER when it has 260 characters or more.
HRESULT GetModulePath(HMODULE module, std::wstring& path) noexcept;
