// The text of a BSTR as a string, for the test programs and their clients.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

// The whole text of a BSTR, zero units and all; empty for null.
inline std::wstring TextOf(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }
