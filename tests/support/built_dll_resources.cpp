/*
 * Loads the DLL as data, flattens its resource tree into a sorted list, and copies out single
 * resources. ResourcesOf starts three nested enumerations, by type, name and language, which share
 * one Enumeration through the context argument. The outer callbacks record where the walk stands
 * and the innermost appends an entry.
 */
#include "built_dll_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <tuple>

namespace {

std::string NameOf(LPCWSTR name)
{
    // A numeric identifier is carried in the pointer value itself, so this test must precede any
    // dereference: 16 becomes "#16".
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
    std::string text;
    for (; *name; ++name) text += *name < 0x80 ? static_cast<char>(*name) : '?';
    return text;
}

// The type and name are those being walked now; they hold for the inner callbacks because each
// nested enumeration finishes before its caller returns.
struct Enumeration {
    std::vector<Resource> found;
    std::string type;
    std::string name;
};

BOOL CALLBACK AddLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR context)
{
    auto* enumeration = reinterpret_cast<Enumeration*>(context);
    enumeration->found.push_back({enumeration->type, enumeration->name, language});
    return TRUE;
}

BOOL CALLBACK AddName(HMODULE library, LPCWSTR type, LPWSTR name, LONG_PTR context)
{
    reinterpret_cast<Enumeration*>(context)->name = NameOf(name);
    // A failed inner enumeration fails the test but does not end the walk; returning TRUE goes on
    // to the next name.
    EXPECT_TRUE(EnumResourceLanguagesW(library, type, name, AddLanguage, context));
    return TRUE;
}

BOOL CALLBACK AddType(HMODULE library, LPWSTR type, LONG_PTR context)
{
    reinterpret_cast<Enumeration*>(context)->type = NameOf(type);
    EXPECT_TRUE(EnumResourceNamesW(library, type, AddName, context));
    return TRUE;
}

} // namespace

brindlemoss::UniqueLibrary LoadBuiltDllAsData()
{
    return brindlemoss::UniqueLibrary(LoadLibraryExW(BuiltDllPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
}

Bytes ResourceBytes(HMODULE library, LPCWSTR type, LPCWSTR name, LANGID language)
{
    const HRSRC found = FindResourceExW(library, type, name, language);
    if (!found) return {};
    const HGLOBAL loaded = LoadResource(library, found);
    if (!loaded) return {};
    // The pointer leads into the loaded library, so the bytes are copied and stay valid after it
    // is freed.
    const auto* begin = static_cast<const std::uint8_t*>(LockResource(loaded));
    return Bytes(begin, begin + SizeofResource(library, found));
}

bool Resource::operator<(const Resource& other) const
{
    return std::tie(type, name, language) < std::tie(other.type, other.name, other.language);
}

bool Resource::operator==(const Resource& other) const
{
    return std::tie(type, name, language) == std::tie(other.type, other.name, other.language);
}

std::ostream& operator<<(std::ostream& out, const Resource& resource)
{
    // A 16-bit language needs at most four digits, so "0x0409" and its terminator take seven of
    // the eight bytes.
    char language[8];
    std::snprintf(language, sizeof language, "0x%04X", resource.language);
    return out << resource.type << ' ' << resource.name << ' ' << language;
}

std::vector<Resource> ResourcesOf(HMODULE library)
{
    Enumeration enumeration;
    EXPECT_TRUE(EnumResourceTypesW(library, AddType, reinterpret_cast<LONG_PTR>(&enumeration)));
    std::sort(enumeration.found.begin(), enumeration.found.end());
    return enumeration.found;
}

std::string NumberedName(unsigned id) { return "#" + std::to_string(id); }
