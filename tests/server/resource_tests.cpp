// The resources of the built Brindlemoss.dll as the platform reads them: the
// loader's enumeration, the version functions, and the activation context
// built from the manifest. The expected values are written out here on
// purpose, not taken from the build.
#include "built_dll_resources.h"
#include "scratch_folder.h"

#include "resource_ids.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <winver.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::wstring DllPath() { return BuiltDllPath(); }

TEST(LibraryResources, AreExactlyTheseInTheseLanguages)
{
    const brindlemoss::UniqueLibrary library = LoadBuiltDllAsData();
    ASSERT_TRUE(library);

    std::vector<Resource> expected = {
        {"TYPELIB", NumberedName(IDR_TYPE_LIBRARY), kChineseSimplified},
        {"REGISTRY", NumberedName(IDR_APPID_REGISTRY_SCRIPT), kChineseSimplified},
        {"REGISTRY", NumberedName(IDR_BINARYFILE_REGISTRY_SCRIPT), kChineseSimplified},
        {"#6", NumberedName(IDS_PRODUCT_NAME / 16 + 1), kChineseSimplified}, // RT_STRING, the block of ids 96 to 111
        {"#16", NumberedName(IDR_VERSION_BLOCK), kChineseSimplified}, // RT_VERSION
        {"#24", "#2", kEnglishUs}, // RT_MANIFEST
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ResourcesOf(library.get()), expected);
}

TEST(LibraryResources, StringBlockHoldsOnlyTheProductNameAs100)
{
    // LoadStringW would choose the language from the thread's UI language;
    // the block is found in Chinese (Simplified) and walked here instead:
    // sixteen counted strings, the first for id 96.
    const brindlemoss::UniqueLibrary library = LoadBuiltDllAsData();
    ASSERT_TRUE(library);
    const Bytes block = ResourceBytes(library.get(), RT_STRING, MAKEINTRESOURCEW(IDS_PRODUCT_NAME / 16 + 1), kChineseSimplified);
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
    EXPECT_EQ(strings, (std::map<int, std::wstring>{{IDS_PRODUCT_NAME, L"Brindlemoss"}}));
}

// The version block as GetFileVersionInfoW hands it over.
Bytes VersionBlock()
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(DllPath().c_str(), &ignored);
    EXPECT_NE(size, 0u) << GetLastError();
    Bytes block(size);
    if (size && !GetFileVersionInfoW(DllPath().c_str(), 0, size, block.data())) {
        ADD_FAILURE() << "GetFileVersionInfoW: " << GetLastError();
        block.clear();
    }
    return block;
}

// The value at `path` in the block, and its length; null where VerQueryValueW
// finds nothing.
const void* VersionValue(const Bytes& block, const std::wstring& path, UINT* length)
{
    void* value = nullptr;
    *length = 0;
    return VerQueryValueW(block.data(), path.c_str(), &value, length) ? value : nullptr;
}

// A value of the version block, with the block that holds it.
struct VersionEntry {
    Bytes block = VersionBlock();
    UINT length = 0;
    const void* value = nullptr;

    explicit VersionEntry(const std::wstring& path) { value = VersionValue(block, path, &length); }
    VersionEntry(const VersionEntry&) = delete;
    VersionEntry& operator=(const VersionEntry&) = delete;
};

TEST(VersionResource, FixedPart)
{
    const VersionEntry entry(L"\\");
    ASSERT_FALSE(entry.block.empty());
    ASSERT_NE(entry.value, nullptr);
    ASSERT_EQ(entry.length, sizeof(VS_FIXEDFILEINFO));
    const auto& fixed = *static_cast<const VS_FIXEDFILEINFO*>(entry.value);

    const struct {
        const char* field;
        DWORD VS_FIXEDFILEINFO::*member;
        DWORD expected;
    } fields[] = {
        {"dwSignature", &VS_FIXEDFILEINFO::dwSignature, 0xFEEF04BD},
        {"dwStrucVersion", &VS_FIXEDFILEINFO::dwStrucVersion, 0x00010000},
        {"dwFileVersionMS", &VS_FIXEDFILEINFO::dwFileVersionMS, 0x00010002}, // 1.2
        {"dwFileVersionLS", &VS_FIXEDFILEINFO::dwFileVersionLS, 0x00000000}, // .0.0
        {"dwProductVersionMS", &VS_FIXEDFILEINFO::dwProductVersionMS, 0x00010002},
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
    const VersionEntry entry(L"\\VarFileInfo\\Translation");
    ASSERT_FALSE(entry.block.empty());
    ASSERT_NE(entry.value, nullptr);
    ASSERT_EQ(entry.length, 2 * sizeof(WORD));
    const auto* pair = static_cast<const WORD*>(entry.value);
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
bool ReadNode(const Bytes& block, std::size_t at, std::size_t end, VersionNode& node)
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
        {L"FileVersion", L"1.2.0"},
        {L"InternalName", L"Brindlemoss.dll"},
        {L"LegalCopyright", L"Copyright (C) 2026 Brindlemoss"},
        {L"OriginalFilename", L"Brindlemoss.dll"},
        {L"ProductVersion", L"1.2.0"},
    };
    const Bytes block = VersionBlock();
    ASSERT_GE(block.size(), 2u);

    for (const auto& [key, expected] : strings) {
        SCOPED_TRACE(std::string(key.begin(), key.end()));
        UINT length = 0;
        const void* value = VersionValue(block, L"\\StringFileInfo\\080403a8\\" + key, &length);
        ASSERT_NE(value, nullptr);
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

using UniqueActivationContext = brindlemoss::UniqueResource<HANDLE, &ReleaseActCtx, brindlemoss::InvalidHandleIsEmpty>;

TEST(ManifestResource, AsksToRunAsTheInvokerWithoutUiAccess)
{
    const brindlemoss::UniqueLibrary library = LoadBuiltDllAsData();
    ASSERT_TRUE(library);
    const Bytes bytes = ResourceBytes(library.get(), RT_MANIFEST, ISOLATIONAWARE_MANIFEST_RESOURCE_ID, kEnglishUs);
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
    const UniqueActivationContext context(CreateActCtxW(&request));
    ASSERT_TRUE(context) << GetLastError();

    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION runLevel = {};
    SIZE_T written = 0;
    ASSERT_TRUE(QueryActCtxW(0, context.get(), nullptr, RunlevelInformationInActivationContext, &runLevel,
                             sizeof runLevel, &written))
        << GetLastError();
    EXPECT_EQ(runLevel.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(runLevel.UiAccess, 0u);
}

} // namespace
