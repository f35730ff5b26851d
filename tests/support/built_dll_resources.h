// The resources of the built DLL, as the platform's loader reads them from
// the file.
#pragma once

#include "scratch_folder.h"
#include "unique_resource.h"

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

inline constexpr LANGID kChineseSimplified = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
inline constexpr LANGID kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// The built DLL loaded as a data file: its resources, none of its code.
brindlemoss::UniqueLibrary LoadBuiltDllAsData();

// The bytes of one resource in one language; empty when it is not there.
Bytes ResourceBytes(HMODULE library, LPCWSTR type, LPCWSTR name, LANGID language);

// One resource as the enumeration hands it over: a type or name is "#n"
// for a number, else the string, which the resource compiler has put in
// upper case.
struct Resource {
    std::string type;
    std::string name;
    LANGID language;

    bool operator<(const Resource& other) const;
    bool operator==(const Resource& other) const;
};
std::ostream& operator<<(std::ostream& out, const Resource& resource);

// Every resource of the library, in every language, sorted.
std::vector<Resource> ResourcesOf(HMODULE library);

// A numbered resource's name as ResourcesOf spells it: "#" and the number.
std::string NumberedName(unsigned id);
