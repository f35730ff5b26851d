// The assembly manifest that the build writes beside the DLL, for use
// without registration, against what the DLL itself registers: every
// identifier and name of the one must be the other's, so the two cannot
// drift apart.
#include "architecture.h"
#include "loaded_server.h"
#include "registry_scratch.h"
#include "scratch_folder.h"
#include "type_information.h"

#include "Brindlemoss.h"
#include "guid_text.h"

#include <gtest/gtest.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <regex>
#include <string>

namespace {

// Checks the manifest from two sides: regular expressions pull attributes out of its text, and the
// other side comes from the DLL itself, either the registry tree it writes under a scratch root or
// its type library and version resource. Both lookup helpers answer with an empty string when they
// find nothing, so the class, library and interface identifiers are also compared with the
// constants in the header. The registry test needs the scratch root before the DLL registers, and
// takes its copy of the tree before unregistering.
std::wstring ManifestText()
{
    const Bytes bytes = ReadFileBytes(BuildTreePath("bin/Brindlemoss.BinaryFile.manifest"));
    // Each byte becomes one wide character, which holds only for ASCII: a multi-byte UTF-8
    // sequence would turn into several unrelated characters.
    return std::wstring(bytes.begin(), bytes.end()); // ASCII
}

// The value of attribute `name` of the first element `element`; empty when
// there is none.
std::wstring Attribute(const std::wstring& manifest, const wchar_t* element, const wchar_t* name)
{
    std::wsmatch found;
    // [^>]* keeps the match inside one tag, even one spread over several lines. The search stops
    // at the first tag of that name that carries the attribute. Both names go into the pattern
    // unescaped, so they must hold no regular expression characters.
    const std::wregex tag(std::wstring(L"<") + element + L"\\b[^>]*\\b" + name + L"=\"([^\"]*)\"");
    return std::regex_search(manifest, found, tag) ? found[1].str() : std::wstring();
}

// The default value of `path` or its value `name` in the registered tree;
// empty when it is not there.
std::wstring Registered(const RegistryTree& tree, const std::wstring& path, const wchar_t* name = nullptr)
{
    // The closing " = " is part of the prefix so that a key does not match its own subkeys: "A = "
    // does not begin the line "A\B = x". A named value is looked up as "A [ThreadingModel] = ".
    const std::wstring prefix = name ? path + L" [" + name + L"] = " : path + L" = ";
    for (const std::wstring& line : tree) {
        if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
    }
    return {};
}

// The comparisons below are case-sensitive, so the manifest has to spell its identifiers exactly
// in this form.
std::wstring Text(const GUID& guid) { return brindlemoss::RegistryForm(guid).text; }

TEST(AssemblyManifest, NamesWhatTheDllRegisters)
{
    const std::wstring manifest = ManifestText();
    ASSERT_FALSE(manifest.empty());
    ScratchClassesRoot root;
    const LoadedServer dll;
    ASSERT_TRUE(dll.Loaded());
    ASSERT_EQ(dll.Register(), S_OK);
    const RegistryTree tree = root.Tree();

    const std::wstring classKey = L"CLSID\\" + Text(CLSID_BinaryFile);
    const std::wstring clsid = Attribute(manifest, L"comClass", L"clsid");
    EXPECT_EQ(clsid, Text(CLSID_BinaryFile));
    EXPECT_EQ(Registered(tree, L"Brindlemoss.BinaryFile.1\\CLSID"), clsid);
    EXPECT_EQ(Attribute(manifest, L"comClass", L"progid"), Registered(tree, classKey + L"\\ProgID"));
    EXPECT_EQ(Attribute(manifest, L"comClass", L"description"), Registered(tree, classKey));
    EXPECT_EQ(Attribute(manifest, L"comClass", L"threadingModel"),
              Registered(tree, classKey + L"\\InprocServer32", L"ThreadingModel"));
    EXPECT_EQ(Attribute(manifest, L"comClass", L"tlbid"), Registered(tree, classKey + L"\\TypeLib"));
    std::wsmatch nested;
    // The version-independent name is the text of a nested element, not an attribute, so Attribute
    // cannot fetch it.
    ASSERT_TRUE(std::regex_search(manifest, nested, std::wregex(L"<progid>([^<]*)</progid>")));
    EXPECT_EQ(nested[1].str(), Registered(tree, classKey + L"\\VersionIndependentProgID"));

    const std::wstring libid = Attribute(manifest, L"typelib", L"tlbid");
    EXPECT_EQ(libid, Text(LIBID_BrindlemossLib));
    const std::wstring version = Attribute(manifest, L"typelib", L"version");
    EXPECT_EQ(version, L"1.0");
    // The version under which the DLL registers its library: the library's own.
    Microsoft::WRL::ComPtr<ITypeLib> library;
    // REGKIND_NONE loads the library without registering it, so this step adds nothing to the
    // registry.
    ASSERT_EQ(LoadTypeLibEx(BuiltDllPath().c_str(), REGKIND_NONE, &library), S_OK);
    const LibraryAttributes attributes(library.Get());
    ASSERT_TRUE(attributes);
    // Major 1 and minor 0 give "1.0", the two-part form the manifest uses for a type library.
    EXPECT_EQ(version, std::to_wstring(attributes->wMajorVerNum) + L"." + std::to_wstring(attributes->wMinorVerNum));
    EXPECT_EQ(Text(attributes->guid), libid);
    EXPECT_EQ(Registered(tree, L"Interface\\" + Text(IID_IBinaryFile) + L"\\TypeLib", L"Version"), version);

    // The key is built from the manifest's own iid, so a wrong iid there makes the registry
    // lookups below miss as well.
    const std::wstring interfaceKey = L"Interface\\" + Attribute(manifest, L"comInterfaceExternalProxyStub", L"iid");
    EXPECT_EQ(Attribute(manifest, L"comInterfaceExternalProxyStub", L"iid"), Text(IID_IBinaryFile));
    EXPECT_EQ(Registered(tree, interfaceKey), Attribute(manifest, L"comInterfaceExternalProxyStub", L"name"));
    EXPECT_EQ(Registered(tree, interfaceKey + L"\\ProxyStubClsid32"),
              Attribute(manifest, L"comInterfaceExternalProxyStub", L"proxyStubClsid32"));
    EXPECT_EQ(Registered(tree, interfaceKey + L"\\TypeLib"),
              Attribute(manifest, L"comInterfaceExternalProxyStub", L"tlbid"));
    EXPECT_EQ(Attribute(manifest, L"comInterfaceExternalProxyStub", L"baseInterface"), Text(IID_IDispatch));

    EXPECT_EQ(dll.Unregister(), S_OK);
}

TEST(AssemblyManifest, IdentityIsTheAssemblysNameVersionAndArchitecture)
{
    const std::wstring manifest = ManifestText();
    EXPECT_EQ(Attribute(manifest, L"assemblyIdentity", L"name"), L"Brindlemoss.BinaryFile");
    EXPECT_EQ(Attribute(manifest, L"assemblyIdentity", L"type"), L"win32");
    EXPECT_EQ(Attribute(manifest, L"assemblyIdentity", L"processorArchitecture"), kProcessorArchitecture);
    EXPECT_EQ(Attribute(manifest, L"file", L"name"), L"Brindlemoss.dll");

    // The DLL's own version, in four parts.
    DWORD ignored = 0;
    const std::wstring dll = BuiltDllPath();
    // The size is 0 when the DLL has no readable version resource; the block is then empty and the
    // next check ends the test.
    std::vector<unsigned char> block(GetFileVersionInfoSizeW(dll.c_str(), &ignored));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(GetFileVersionInfoW(dll.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The pointer returned here points into block, so block must stay alive and unchanged while
    // fixed is read.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const std::wstring version = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
        std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." + std::to_wstring(HIWORD(fixed->dwFileVersionLS)) +
        L"." + std::to_wstring(LOWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(Attribute(manifest, L"assemblyIdentity", L"version"), version);
}

} // namespace
