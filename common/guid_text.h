// A GUID as the registry writes it: braces, upper-case digits, 38 characters.
#pragma once

#include <windows.h>
#include <objbase.h>

namespace brindlemoss {

struct RegistryForm {
    explicit RegistryForm(const GUID& guid) noexcept { StringFromGUID2(guid, text, ARRAYSIZE(text)); }
    wchar_t text[39] = {};
};

} // namespace brindlemoss
