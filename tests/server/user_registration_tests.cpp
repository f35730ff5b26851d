// DllInstall's registration for the current user, against the real registry
// with HKEY_CLASSES_ROOT (the machine's classes) and HKEY_CURRENT_USER each
// redirected to a scratch key of their own.
//
// What Wine does differently, marked where a test meets it: its
// RegisterTypeLibForUser and UnRegisterTypeLibForUser are the machine's
// RegisterTypeLib and UnRegisterTypeLib, so the type library's keys land in
// (and are removed from) the machine's classes, where Windows puts them in
// the user's. The scripts' keys go to the user's classes on both.
#include "Brindlemoss.h"
#include "built_dll_resources.h"
#include "expected_registry.h"
#include "loaded_server.h"
#include "platform_difference.h"
#include "registry_scratch.h"

#include <gtest/gtest.h>
#include <oleauto.h>

namespace {

const std::wstring kUserClasses = L"Software\\Classes";

// The lines of the type library's registration and of its interfaces.
RegistryTree TypeLibraryEntriesOf(const RegistryTree& tree)
{
    const RegistryTree rest = WithoutTypeLibraryEntries(tree);
    RegistryTree entries;
    for (const std::wstring& line : tree) {
        if (rest.count(line) == 0) entries.insert(line);
    }
    return entries;
}

// Whether `tree` holds the type library's registration or its interface's.
bool HoldsOurTypeLibrary(const RegistryTree& tree)
{
    const std::wstring library = L"TypeLib\\" + RegistryFormOf(LIBID_BrindlemossLib);
    const std::wstring face = L"Interface\\" + RegistryFormOf(IID_IBinaryFile);
    for (const std::wstring& line : tree) {
        if (_wcsnicmp(line.c_str(), library.c_str(), library.size()) == 0) return true;
        if (_wcsnicmp(line.c_str(), face.c_str(), face.size()) == 0) return true;
    }
    return false;
}

class UserRegistration : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dll_.Loaded());
        // What the machine-wide registration writes, to compare with.
        ASSERT_EQ(dll_.Register(), S_OK);
        machineRegistration_ = machine_.Tree();
        machine_.Clear();
    }

    RegistryTree UserTree() const { return user_.Tree(kUserClasses); }

    // Where the type library's keys go when it is registered for the user:
    // the user's classes on Windows, the machine's under Wine.
    RegistryTree ExpectedUserTree() const
    {
        return WindowsOrWine(machineRegistration_, WithoutTypeLibraryEntries(machineRegistration_));
    }
    RegistryTree ExpectedMachineTree() const
    {
        return WindowsOrWine(RegistryTree{}, TypeLibraryEntriesOf(machineRegistration_));
    }

    ScratchClassesRoot machine_;
    ScratchClassesRoot user_{HKEY_CURRENT_USER};
    LoadedServer dll_{BuiltDllPath()};
    RegistryTree machineRegistration_;
};

TEST_F(UserRegistration, WritesTheMachineRegistrationsKeysBelowTheUsersClasses)
{
    for (const wchar_t* commandLine : {L"user", L"USER", L"uSeR"}) {
        SCOPED_TRACE(commandLine);
        ASSERT_EQ(dll_.Install(true, commandLine), S_OK);
        EXPECT_EQ(UserTree(), ExpectedUserTree());
        // Nothing of the scripts' in the machine's classes.
        EXPECT_EQ(machine_.Tree(), ExpectedMachineTree());
    }
}

TEST_F(UserRegistration, RemovalLeavesTheUsersClassesAsTheyWere)
{
    // The two keys that the scripts never remove, AppID and CLSID, are in
    // every user's classes already, with others' keys below them.
    user_.SetString(kUserClasses + L"\\.bin", nullptr, L"theirs");
    user_.SetString(kUserClasses + L"\\AppID\\{00000000-0000-0000-0000-000000000002}", nullptr, L"theirs");
    user_.SetString(kUserClasses + L"\\CLSID\\{00000000-0000-0000-0000-000000000001}\\InprocServer32", nullptr,
                    L"theirs.dll");
    const RegistryTree before = UserTree();

    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_EQ(dll_.Install(true, L"user"), S_OK);
        EXPECT_EQ(UserTree(), Merged(ExpectedUserTree(), before));
        ASSERT_EQ(dll_.Install(false, L"user"), S_OK);
        EXPECT_EQ(UserTree(), before);
        EXPECT_EQ(WithoutTypeLibraryEntries(machine_.Tree()), RegistryTree{});
        EXPECT_FALSE(HoldsOurTypeLibrary(machine_.Tree()));
    }

    // Removing what is not there changes nothing; the result is the
    // platform's, for removing a library not registered for the user.
    const HRESULT platform = dll_.Install(false, L"user");
    EXPECT_EQ(UserTree(), before);
    EXPECT_EQ(dll_.Install(false, L"user"), platform);
    EXPECT_EQ(UserTree(), before);
}

TEST_F(UserRegistration, LeavesTheMachineRegistrationAlone)
{
    ASSERT_EQ(dll_.Register(), S_OK);
    ASSERT_EQ(dll_.Install(true, L"user"), S_OK);
    EXPECT_EQ(machine_.Tree(), machineRegistration_);
    ASSERT_EQ(dll_.Install(false, L"user"), S_OK);
    EXPECT_EQ(UserTree(), (RegistryTree{L"AppID", L"CLSID"}));
    const RegistryTree machine = machine_.Tree();
    EXPECT_EQ(WithoutTypeLibraryEntries(machine), WithoutTypeLibraryEntries(machineRegistration_));
    // Wine's UnRegisterTypeLibForUser removes the machine's type library;
    // Windows' removes the user's alone.
    EXPECT_EQ(HoldsOurTypeLibrary(machine), WindowsOrWine(true, false));

    // And the machine's removal leaves the user's registration alone.
    ASSERT_EQ(dll_.Install(true, L"user"), S_OK);
    ASSERT_EQ(dll_.Register(), S_OK);
    ASSERT_EQ(dll_.Unregister(), S_OK);
    EXPECT_EQ(WithoutTypeLibraryEntries(UserTree()), WithoutTypeLibraryEntries(machineRegistration_));
}

TEST_F(UserRegistration, OtherCommandLinesAreRefusedAndTouchNothing)
{
    ASSERT_EQ(dll_.Install(true, L"user"), S_OK);
    const RegistryTree user = UserTree();
    const RegistryTree machine = machine_.Tree();
    for (const wchar_t* commandLine : {static_cast<const wchar_t*>(nullptr), L"", L"machine", L"users", L" user",
                                       L"user ", L"/user", L"user,machine"}) {
        for (const bool install : {true, false}) {
            SCOPED_TRACE(testing::Message() << (commandLine ? commandLine : L"(null)") << " install " << install);
            EXPECT_EQ(dll_.Install(install, commandLine), E_INVALIDARG);
            EXPECT_EQ(UserTree(), user);
            EXPECT_EQ(machine_.Tree(), machine);
        }
    }
}

} // namespace
