// The resources of the built Brindlemoss.dll as the platform reads them: the
// loader's enumeration, the version functions, and the activation context
// built from the manifest. The expected values are written out here on
// purpose, not taken from the build.
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <winver.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace {

constexpr LANGID kChineseSimplified = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
constexpr LANGID kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

std::wstring DllPath() { return BuiltDllPath(); }

struct LibraryFreer {
    void operator()(HMODULE module) const noexcept { FreeLibrary(module); }
};
using Library = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryFreer>;

Library LoadAsData() { return Library(LoadLibraryExW(DllPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)); }

// The bytes of one resource in one language; empty when it is not there.
std::vector<std::uint8_t> ResourceBytes(HMODULE library, LPCWSTR type, LPCWSTR name, LANGID language)
{
    const HRSRC found = FindResourceExW(library, type, name, language);
    if (!found)
        return {};
    const HGLOBAL loaded = LoadResource(library, found);
    if (!loaded)
        return {};
    const auto* begin = static_cast<const std::uint8_t*>(LockResource(loaded));
    return std::vector<std::uint8_t>(begin, begin + SizeofResource(library, found));
}

// A type or name as the enumeration hands it over: "#n" for a number, else
// the string, which the resource compiler has put in upper case.
std::string NameOf(LPCWSTR name)
{
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
    std::string text;
    for (; *name; ++name)
        text += *name < 0x80 ? static_cast<char>(*name) : '?';
    return text;
}

struct Resource {
    std::string type;
    std::string name;
    LANGID language;

    bool operator<(const Resource& other) const
    {
        return std::tie(type, name, language) < std::tie(other.type, other.name, other.language);
    }
    bool operator==(const Resource& other) const
    {
        return std::tie(type, name, language) == std::tie(other.type, other.name, other.language);
    }
};

std::ostream& operator<<(std::ostream& out, const Resource& resource)
{
    char language[8];
    snprintf(language, sizeof language, "0x%04X", resource.language);
    return out << resource.type << ' ' << resource.name << ' ' << language;
}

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
    EXPECT_TRUE(EnumResourceLanguagesW(library, type, name, AddLanguage, context));
    return TRUE;
}

BOOL CALLBACK AddType(HMODULE library, LPWSTR type, LONG_PTR context)
{
    reinterpret_cast<Enumeration*>(context)->type = NameOf(type);
    EXPECT_TRUE(EnumResourceNamesW(library, type, AddName, context));
    return TRUE;
}

TEST(LibraryResources, AreExactlyTheseInTheseLanguages)
{
    const Library library = LoadAsData();
    ASSERT_NE(library, nullptr);
    Enumeration enumeration;
    ASSERT_TRUE(EnumResourceTypesW(library.get(), AddType, reinterpret_cast<LONG_PTR>(&enumeration)));

    std::vector<Resource> expected = {
        {"TYPELIB", "#1", kChineseSimplified},
        {"REGISTRY", "#101", kChineseSimplified},
        {"REGISTRY", "#102", kChineseSimplified},
        {"#6", "#7", kChineseSimplified}, // RT_STRING, the block of ids 96 to 111
        {"#16", "#1", kChineseSimplified}, // RT_VERSION
        {"#24", "#2", kEnglishUs}, // RT_MANIFEST
    };
    std::sort(expected.begin(), expected.end());
    std::sort(enumeration.found.begin(), enumeration.found.end());
    EXPECT_EQ(enumeration.found, expected);
}

TEST(LibraryResources, StringBlockHoldsOnlyTheProductNameAs100)
{
    // LoadStringW would choose the language from the thread's UI language;
    // the block is found in Chinese (Simplified) and walked here instead:
    // sixteen counted strings, the first for id 96.
    const Library library = LoadAsData();
    ASSERT_NE(library, nullptr);
    const std::vector<std::uint8_t> block =
        ResourceBytes(library.get(), RT_STRING, MAKEINTRESOURCEW(100 / 16 + 1), kChineseSimplified);
    ASSERT_FALSE(block.empty());

    std::map<int, std::wstring> strings;
    std::size_t at = 0;
    for (int id = 96; id < 112; ++id) {
        ASSERT_LE(at + 2, block.size()) << "block ends before id " << id;
        std::uint16_t length;
        memcpy(&length, &block[at], 2);
        at += 2;
        ASSERT_LE(at + 2 * std::size_t{length}, block.size()) << "string " << id << " runs past the block";
        if (length) {
            std::wstring text(length, L'\0');
            memcpy(&text[0], &block[at], 2 * std::size_t{length});
            strings[id] = text;
        }
        at += 2 * std::size_t{length};
    }
    EXPECT_EQ(strings, (std::map<int, std::wstring>{{100, L"Brindlemoss"}}));
}

// The version block as GetFileVersionInfoW hands it over.
std::vector<std::uint8_t> VersionBlock()
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(DllPath().c_str(), &ignored);
    EXPECT_NE(size, 0u) << GetLastError();
    std::vector<std::uint8_t> block(size);
    if (size && !GetFileVersionInfoW(DllPath().c_str(), 0, size, block.data())) {
        ADD_FAILURE() << "GetFileVersionInfoW: " << GetLastError();
        block.clear();
    }
    return block;
}

TEST(VersionResource, FixedPart)
{
    std::vector<std::uint8_t> block = VersionBlock();
    ASSERT_FALSE(block.empty());
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto& fixed = *static_cast<const VS_FIXEDFILEINFO*>(value);

    const struct {
        const char* field;
        DWORD VS_FIXEDFILEINFO::*member;
        DWORD expected;
    } fields[] = {
        {"dwSignature", &VS_FIXEDFILEINFO::dwSignature, 0xFEEF04BD},
        {"dwStrucVersion", &VS_FIXEDFILEINFO::dwStrucVersion, 0x00010000},
        {"dwFileVersionMS", &VS_FIXEDFILEINFO::dwFileVersionMS, 0x00010001}, // 1.1
        {"dwFileVersionLS", &VS_FIXEDFILEINFO::dwFileVersionLS, 0x00000000}, // .0.0
        {"dwProductVersionMS", &VS_FIXEDFILEINFO::dwProductVersionMS, 0x00010001},
        {"dwProductVersionLS", &VS_FIXEDFILEINFO::dwProductVersionLS, 0x00000000},
        {"dwFileFlagsMask", &VS_FIXEDFILEINFO::dwFileFlagsMask, 0x3F},
        {"dwFileFlags", &VS_FIXEDFILEINFO::dwFileFlags, 0},
        {"dwFileOS", &VS_FIXEDFILEINFO::dwFileOS, VOS__WINDOWS32},
        {"dwFileType", &VS_FIXEDFILEINFO::dwFileType, VFT_DLL},
        {"dwFileSubtype", &VS_FIXEDFILEINFO::dwFileSubtype, VFT2_UNKNOWN},
        {"dwFileDateMS", &VS_FIXEDFILEINFO::dwFileDateMS, 0},
        {"dwFileDateLS", &VS_FIXEDFILEINFO::dwFileDateLS, 0},
    };
    for (const auto& field : fields)
        EXPECT_EQ(fixed.*field.member, field.expected) << field.field;
}

TEST(VersionResource, TranslationIsChineseSimplifiedInCodePage936)
{
    std::vector<std::uint8_t> block = VersionBlock();
    ASSERT_FALSE(block.empty());
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 2 * sizeof(WORD));
    const auto* pair = static_cast<const WORD*>(value);
    EXPECT_EQ(pair[0], 0x0804);
    EXPECT_EQ(pair[1], 0x03A8);
}

// One node of the version block: a length, a value length, a type, a key,
// the value, and child nodes, each part starting on a 4-byte boundary.
struct VersionNode {
    std::wstring key;
    std::vector<VersionNode> children;
};

std::size_t Aligned(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

// Reads the node at `at`, not past `end`; false, with a failure, when the
// block does not hold together.
bool ReadNode(const std::vector<std::uint8_t>& block, std::size_t at, std::size_t end, VersionNode& node)
{
    if (at + 6 > end) {
        ADD_FAILURE() << "node header at " << at << " runs past " << end;
        return false;
    }
    std::uint16_t header[3]; // wLength, wValueLength, wType
    memcpy(header, &block[at], sizeof header);
    const std::size_t nodeEnd = at + header[0];
    if (header[0] < 6 || nodeEnd > end) {
        ADD_FAILURE() << "node at " << at << " has length " << header[0];
        return false;
    }
    std::size_t offset = at + 6;
    for (;; offset += 2) {
        if (offset + 2 > nodeEnd) {
            ADD_FAILURE() << "key at " << at << " is not ended";
            return false;
        }
        wchar_t character;
        memcpy(&character, &block[offset], 2);
        if (!character)
            break;
        node.key += character;
    }
    // A text value (type 1) counts characters, a binary one bytes.
    offset = Aligned(offset + 2);
    offset = Aligned(offset + (header[2] == 1 ? 2 * std::size_t{header[1]} : header[1]));
    while (offset < nodeEnd) {
        VersionNode child;
        if (!ReadNode(block, offset, nodeEnd, child))
            return false;
        std::uint16_t childLength;
        memcpy(&childLength, &block[offset], 2);
        node.children.push_back(std::move(child));
        offset = Aligned(offset + childLength);
    }
    return true;
}

std::vector<std::wstring> KeysOf(const VersionNode& node)
{
    std::vector<std::wstring> keys;
    for (const VersionNode& child : node.children)
        keys.push_back(child.key);
    return keys;
}

TEST(VersionResource, StringTable080403a8HoldsTheseValuesInThisOrder)
{
    const std::vector<std::pair<std::wstring, std::wstring>> strings = {
        {L"CompanyName", L"Brindlemoss"},
        {L"FileDescription", L"Brindlemoss.dll"},
        {L"FileVersion", L"1.1.0"},
        {L"InternalName", L"Brindlemoss.dll"},
        {L"LegalCopyright", L"Copyright (C) 2026 Brindlemoss"},
        {L"OriginalFilename", L"Brindlemoss.dll"},
        {L"ProductVersion", L"1.1.0"},
    };
    std::vector<std::uint8_t> block = VersionBlock();
    ASSERT_GE(block.size(), 2u);

    for (const auto& [key, expected] : strings) {
        SCOPED_TRACE(std::string(key.begin(), key.end()));
        void* value = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(block.data(), (L"\\StringFileInfo\\080403a8\\" + key).c_str(), &value, &length));
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), expected);
        // In characters, with the terminating zero.
        EXPECT_EQ(length, expected.size() + 1);
    }

    // The query above finds a key wherever it stands; the order shows only
    // in the block itself.
    std::uint16_t rootLength;
    memcpy(&rootLength, block.data(), 2);
    VersionNode root;
    ASSERT_TRUE(ReadNode(block, 0, std::min<std::size_t>(rootLength, block.size()), root));
    EXPECT_EQ(root.key, L"VS_VERSION_INFO");
    ASSERT_EQ(KeysOf(root), (std::vector<std::wstring>{L"StringFileInfo", L"VarFileInfo"}));
    const VersionNode& stringFileInfo = root.children[0];
    ASSERT_EQ(KeysOf(stringFileInfo), std::vector<std::wstring>{L"080403a8"});
    std::vector<std::wstring> keys;
    for (const auto& string : strings)
        keys.push_back(string.first);
    EXPECT_EQ(KeysOf(stringFileInfo.children[0]), keys);
}

struct ActCtxReleaser {
    void operator()(HANDLE context) const noexcept { ReleaseActCtx(context); }
};

TEST(ManifestResource, AsksToRunAsTheInvokerWithoutUiAccess)
{
    const Library library = LoadAsData();
    ASSERT_NE(library, nullptr);
    const std::vector<std::uint8_t> bytes =
        ResourceBytes(library.get(), RT_MANIFEST, ISOLATIONAWARE_MANIFEST_RESOURCE_ID, kEnglishUs);
    ASSERT_FALSE(bytes.empty());
    const std::string text(bytes.begin(), bytes.end());
    for (const char* part : {"<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">",
                             "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"})
        EXPECT_NE(text.find(part), std::string::npos) << part;

    // The platform's own reading: the manifest must make an activation
    // context, or loading the DLL through it would fail.
    const std::wstring path = DllPath();
    ACTCTXW request = {};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_LANGID_VALID;
    request.lpSource = path.c_str();
    request.lpResourceName = ISOLATIONAWARE_MANIFEST_RESOURCE_ID;
    request.wLangId = kEnglishUs;
    const HANDLE created = CreateActCtxW(&request);
    ASSERT_NE(created, INVALID_HANDLE_VALUE) << GetLastError();
    const std::unique_ptr<void, ActCtxReleaser> context(created);

    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION runLevel = {};
    SIZE_T written = 0;
    ASSERT_TRUE(QueryActCtxW(0, context.get(), nullptr, RunlevelInformationInActivationContext, &runLevel,
                             sizeof runLevel, &written))
        << GetLastError();
    EXPECT_EQ(runLevel.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(runLevel.UiAccess, 0u);
}

} // namespace
