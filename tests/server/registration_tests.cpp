// DllRegisterServer and DllUnregisterServer of the built DLL (or of a copy
// of it), against the real registry with HKEY_CLASSES_ROOT redirected to a
// scratch key.
#include "Brindlemoss.h"
#include "architecture.h"
#include "built_dll_resources.h"
#include "loaded_server.h"
#include "expected_registry.h"
#include "registry_scratch.h"
#include "scratch_folder.h"

#include "resource_ids.h"

#include <gtest/gtest.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <algorithm>
#include <vector>

namespace {

const std::wstring kClassKey = L"CLSID\\" + RegistryFormOf(CLSID_BinaryFile);
const std::wstring kTypeLibKey = L"TypeLib\\" + RegistryFormOf(LIBID_BrindlemossLib);

// Key names compare without regard to case (the platform writes "Typelib").
bool StartsWith(const std::wstring& text, const std::wstring& prefix)
{
    return text.size() >= prefix.size() && _wcsnicmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// The path under which the type library is registered for clients of the
// DLL's architecture.
std::wstring RegisteredTypeLibraryPath(const ScratchClassesRoot& root)
{
    const std::wstring prefix = kTypeLibKey + L"\\1.0\\0\\" + kTypeLibraryPlatform + L" = ";
    for (const std::wstring& line : root.Tree()) {
        if (StartsWith(line, prefix)) return line.substr(prefix.size());
    }
    return L"";
}

bool HasKeyStartingWith(const RegistryTree& tree, const std::wstring& prefix)
{
    return std::any_of(tree.begin(), tree.end(), [&](const std::wstring& line) { return StartsWith(line, prefix); });
}

class Registration : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dll_.Loaded()); }

    ScratchClassesRoot root_;
    LoadedServer dll_{BuiltDllPath()};
};

TEST_F(Registration, RegisteringWritesTheEntriesAndTheTypeLibrary)
{
    ASSERT_EQ(dll_.Register(), S_OK);
    const RegistryTree once = root_.Tree();
    EXPECT_EQ(WithoutTypeLibraryEntries(once), ServerEntries(BuiltDllPath()));
    EXPECT_EQ(RegisteredTypeLibraryPath(root_), BuiltDllPath());
    EXPECT_TRUE(HasKeyStartingWith(once, kTypeLibKey + L"\\1.0 = Brindlemoss 1.0 Type Library"));

    // Twice is the same as once.
    ASSERT_EQ(dll_.Register(), S_OK);
    EXPECT_EQ(root_.Tree(), once);
}

TEST_F(Registration, UnregisteringRemovesEverythingButTheSharedKeys)
{
    ASSERT_EQ(dll_.Register(), S_OK);
    ASSERT_EQ(dll_.Unregister(), S_OK);
    const RegistryTree after = root_.Tree();
    EXPECT_EQ(WithoutTypeLibraryEntries(after), (RegistryTree{L"AppID", L"CLSID"}));
    EXPECT_FALSE(HasKeyStartingWith(after, kTypeLibKey));
    EXPECT_EQ(RegisteredTypeLibraryPath(root_), L"");
}

TEST_F(Registration, ForeignSubkeysGoWithTheClassKeyButKeepOtherKeysAlive)
{
    ASSERT_EQ(dll_.Register(), S_OK);
    root_.SetString(kClassKey + L"\\Foreign", nullptr, L"theirs");
    root_.SetString(kClassKey, L"Extra", L"theirs");
    root_.SetString(L"Brindlemoss.BinaryFile\\Shell", nullptr, L"theirs");

    ASSERT_EQ(dll_.Register(), S_OK);
    RegistryTree expected = ServerEntries(BuiltDllPath());
    expected.insert(L"Brindlemoss.BinaryFile\\Shell = theirs");
    EXPECT_EQ(WithoutTypeLibraryEntries(root_.Tree()), expected);

    ASSERT_EQ(dll_.Unregister(), S_OK);
    EXPECT_EQ(WithoutTypeLibraryEntries(root_.Tree()),
              (RegistryTree{L"AppID", L"CLSID", L"Brindlemoss.BinaryFile = BinaryFile Class",
                            L"Brindlemoss.BinaryFile\\Shell = theirs"}));
}

TEST_F(Registration, UnregisteringWhatIsNotThereLeavesTheRegistryAlone)
{
    // The result is the platform's, for removing a library never registered.
    const HRESULT platform = UnRegisterTypeLib(LIBID_BrindlemossLib, 1, 0, 0, kTargetSystem);
    root_.Clear();
    EXPECT_EQ(dll_.Unregister(), platform);
    EXPECT_EQ(WithoutTypeLibraryEntries(root_.Tree()), RegistryTree{});
}

TEST_F(Registration, UnregisteringFromAPartialStateRemovesWhatIsLeftOfOurs)
{
    // Keys removed by hand (a registry cleaner, a failed uninstaller): each
    // case removes some of the registration, and unregistering must remove
    // the rest, our interface keys included, and can be repeated.
    const std::wstring interfaceKey = L"Interface\\" + RegistryFormOf(IID_IBinaryFile);
    const HRESULT nothingThere = UnRegisterTypeLib(LIBID_BrindlemossLib, 1, 0, 0, kTargetSystem);
    struct Case {
        const char* what;
        std::vector<std::wstring> removed;
        HRESULT result;
    };
    const Case cases[] = {
        {"the type library's key", {kTypeLibKey}, nothingThere},
        {"the type library's and the class's keys", {kTypeLibKey, kClassKey}, nothingThere},
        {"the programmatic identifiers", {L"Brindlemoss.BinaryFile", L"Brindlemoss.BinaryFile.1"}, S_OK},
        {"the interface's key", {interfaceKey}, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root_.Clear();
        ASSERT_EQ(dll_.Register(), S_OK);
        for (const std::wstring& key : c.removed) ASSERT_EQ(RegDeleteTreeW(root_.Key(), key.c_str()), ERROR_SUCCESS);
        EXPECT_EQ(dll_.Unregister(), c.result);
        EXPECT_EQ(WithoutTypeLibraryEntries(root_.Tree()), (RegistryTree{L"AppID", L"CLSID"}));
        EXPECT_FALSE(HasKeyStartingWith(root_.Tree(), interfaceKey));
        EXPECT_FALSE(HasKeyStartingWith(root_.Tree(), kTypeLibKey));
        EXPECT_EQ(dll_.Unregister(), nothingThere);
    }
}

TEST_F(Registration, TheThreadsLocaleIsRestoredOnEveryPath)
{
    const LCID german = MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT);
    const LCID saved = GetThreadLocale();
    ASSERT_TRUE(SetThreadLocale(german));
    EXPECT_EQ(dll_.Register(), S_OK);
    EXPECT_EQ(GetThreadLocale(), german);
    EXPECT_EQ(dll_.Unregister(), S_OK);
    EXPECT_EQ(GetThreadLocale(), german);

    // A volatile "CLSID" refuses the class key below it.
    root_.Clear();
    root_.CreateKey(L"CLSID", REG_OPTION_VOLATILE);
    EXPECT_EQ(dll_.Register(), HRESULT_FROM_WIN32(ERROR_CHILD_MUST_BE_VOLATILE));
    EXPECT_EQ(GetThreadLocale(), german);
    SetThreadLocale(saved);
}

TEST_F(Registration, AFailurePartWayKeepsTheStepsBeforeItAndUndoesItsOwnScript)
{
    root_.CreateKey(L"CLSID", REG_OPTION_VOLATILE);
    EXPECT_EQ(dll_.Register(), HRESULT_FROM_WIN32(ERROR_CHILD_MUST_BE_VOLATILE));
    const RegistryTree after = root_.Tree();
    // The application identifier's script ran before and stays; the class
    // script's own entries are gone again; the type library was not reached.
    EXPECT_EQ(after, Merged(AppIdEntries(), {L"CLSID"}));
}

// A copy of the built DLL in a folder of the test's own.
class CopiedServer : public ::testing::Test {
protected:
    std::wstring Copy(const std::wstring& relativeFolder, const std::wstring& name = L"Brindlemoss.dll")
    {
        const std::wstring folder = folder_ / relativeFolder;
        CreateFolders(folder);
        const std::wstring path = folder + L"\\" + name;
        EXPECT_TRUE(CopyFileW(BuiltDllPath().c_str(), path.c_str(), FALSE));
        return path;
    }

    ScratchClassesRoot root_;
    ScratchFolder folder_;
};

TEST_F(CopiedServer, APathWithASingleQuoteIsRegisteredUnchanged)
{
    const std::wstring path = Copy(L"O'Brien's tools");
    LoadedServer dll(path);
    ASSERT_TRUE(dll.Loaded());
    ASSERT_EQ(dll.Register(), S_OK);
    EXPECT_EQ(WithoutTypeLibraryEntries(root_.Tree()), ServerEntries(path));
    EXPECT_EQ(RegisteredTypeLibraryPath(root_), path);
    ASSERT_EQ(dll.Unregister(), S_OK);
    EXPECT_EQ(WithoutTypeLibraryEntries(root_.Tree()), (RegistryTree{L"AppID", L"CLSID"}));
}

TEST_F(CopiedServer, APathLongerThan260CharactersIsRegisteredUnchanged)
{
    std::wstring relative;
    while (folder_.Path().size() + relative.size() + 17 < 300) relative += L"deeper-folder\\";
    relative += L"x";
    const std::wstring path = Copy(relative);
    ASSERT_GT(path.size(), static_cast<std::size_t>(MAX_PATH));
    LoadedServer dll(path);
    ASSERT_TRUE(dll.Loaded());
    ASSERT_EQ(dll.Register(), S_OK);
    EXPECT_EQ(WithoutTypeLibraryEntries(root_.Tree()), ServerEntries(path));
    // The type-library loader takes paths shorter than MAX_PATH alone.
    wchar_t shortPath[MAX_PATH];
    ASSERT_GT(GetShortPathNameW(path.c_str(), shortPath, MAX_PATH), 0u);
    EXPECT_EQ(RegisteredTypeLibraryPath(root_), shortPath);
    ASSERT_EQ(dll.Unregister(), S_OK);
    EXPECT_EQ(WithoutTypeLibraryEntries(root_.Tree()), (RegistryTree{L"AppID", L"CLSID"}));
}

// The type library as the built DLL carries it, as a file's bytes.
Bytes TypeLibraryBytes()
{
    const brindlemoss::UniqueLibrary library = LoadBuiltDllAsData();
    return library ? ResourceBytes(library.get(), L"TYPELIB", MAKEINTRESOURCEW(IDR_TYPE_LIBRARY), kChineseSimplified) : Bytes{};
}

// A pending update of a file's resources, given up unwritten unless it is
// ended on purpose.
void DiscardResourceUpdate(HANDLE update) noexcept { EndUpdateResourceW(update, TRUE); }
using UniqueResourceUpdate = brindlemoss::UniqueResource<HANDLE, &DiscardResourceUpdate>;

TEST_F(CopiedServer, WhenItsTypeLibraryResourceCannotBeLoadedTheTlbBesideItIsRegistered)
{
    const std::wstring path = Copy(L"bare", L"Bare.dll");
    // Spoil the copy's resource (the platform here does not delete one).
    UniqueResourceUpdate update(BeginUpdateResourceW(path.c_str(), FALSE));
    ASSERT_TRUE(update);
    char notALibrary[] = "not a type library";
    ASSERT_TRUE(UpdateResourceW(update.get(), L"TYPELIB", MAKEINTRESOURCEW(IDR_TYPE_LIBRARY), kChineseSimplified, notALibrary,
                                sizeof notALibrary));
    ASSERT_TRUE(EndUpdateResourceW(update.release(), FALSE));
    Microsoft::WRL::ComPtr<ITypeLib> none;
    ASSERT_TRUE(FAILED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, &none)));

    const std::wstring tlb = folder_ / L"bare\\Bare.tlb";
    WriteFileBytes(tlb, TypeLibraryBytes());
    LoadedServer dll(path);
    ASSERT_TRUE(dll.Loaded());
    ASSERT_EQ(dll.Register(), S_OK);
    EXPECT_EQ(RegisteredTypeLibraryPath(root_), tlb);
    ASSERT_EQ(dll.Unregister(), S_OK);
    EXPECT_EQ(RegisteredTypeLibraryPath(root_), L"");

    // With neither, registration fails at the type library, after the scripts.
    DeleteFileW(tlb.c_str());
    EXPECT_TRUE(FAILED(dll.Register()));
    EXPECT_EQ(WithoutTypeLibraryEntries(root_.Tree()), ServerEntries(path));
}

} // namespace
