// The registrar against the real registry, with HKEY_CLASSES_ROOT redirected
// to a scratch key, and the library's two registry scripts.
#include "registrar.h"
#include "built_dll_resources.h"
#include "expected_registry.h"
#include "registry_scratch.h"
#include "scratch_folder.h"

#include "Brindlemoss.h"
#include "unique_resource.h"

#include "resource_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the registrar answers for a script it cannot read:
// HRESULT_FROM_WIN32(ERROR_INVALID_DATA).
constexpr HRESULT kExpectScriptInvalid = static_cast<HRESULT>(0x8007000D);

// The value is owned here because it may be built at run time, while the name must outlive the
// variable; the tests pass literals.
struct Variable {
    const wchar_t* name;
    std::wstring value;
};
using Variables = std::vector<Variable>;

// Each run gets its own registrar, so replacements from one run cannot reach the next. A
// replacement that is refused ends the run before the script is read. Passing false for
// registering runs the same script as an unregistration.
HRESULT RunScript(const std::wstring& script, bool registering, const Variables& variables = {})
{
    CRegistrar registrar;
    for (const Variable& variable : variables) {
        const HRESULT hr = registrar.AddReplacement(variable.name, variable.value.c_str());
        if (FAILED(hr)) return hr;
    }
    return registrar.Run(script.c_str(), registering);
}

// Each wide character is cut to one byte, so the text must be ASCII, as the registry forms of
// identifiers are.
std::string Narrow(const std::wstring& ascii)
{
    return std::string(ascii.begin(), ascii.end());
}

// The scripts as the build wrote them, by their file names.
Bytes ScriptFileBytes(const char* name)
{
    return ReadFileBytes(GeneratedRegistryScript(name));
}

// The scripts are ASCII, so each byte is one character.
std::wstring ScriptText(const char* name)
{
    const Bytes bytes = ScriptFileBytes(name);
    return std::wstring(bytes.begin(), bytes.end());
}

const std::wstring kAppId = RegistryFormOf(APPID_Brindlemoss);
const std::wstring kClsid = RegistryFormOf(CLSID_BinaryFile);
const std::wstring kLibId = RegistryFormOf(LIBID_BrindlemossLib);
// These constants are initialised in the order they are written, so the class key must stay below
// the class identifier it is built from.
const std::wstring kClassKey = L"CLSID\\" + kClsid;

// The module's path as the registrar is given it, every quote doubled, and
// as the registry must receive it.
const std::wstring kModuleVariable = L"C:\\Program Files\\O''Brien\\Brindlemoss.dll";
const std::wstring kModulePath = L"C:\\Program Files\\O'Brien\\Brindlemoss.dll";

// The names are matched without regard to case: the class script asks for %MODULE% and is given
// Module.
const Variables kLibraryVariables{{L"APPID", kAppId}, {L"Module", kModuleVariable}};

// The file is read on the first call and kept for later ones, so no file access happens while the
// program's globals are initialised.
const std::wstring& AppIdScript()
{
    static const std::wstring script = ScriptText("AppID.rgs");
    return script;
}

const std::wstring& ClassScript()
{
    static const std::wstring script = ScriptText("BinaryFile.rgs");
    return script;
}

RegistryTree AppIdTree() { return AppIdEntries(); }

// The expected tree uses the path with its single quote, since the script places the doubled form
// inside a quoted string.
RegistryTree ClassTree() { return ClassEntries(kModulePath); }

class RegistrarTest : public ::testing::Test {
protected:
    // An empty script is valid and writes nothing, so a script file that could not be read might
    // let the unregistration tests pass without testing anything. The check stops them first.
    void SetUp() override
    {
        ASSERT_FALSE(AppIdScript().empty());
        ASSERT_FALSE(ClassScript().empty());
    }

    ScratchClassesRoot root_;
};

// These calls run without the scratch root, as null arguments must be refused before the registry
// is touched.
TEST(Registrar, NullArgumentsAreRefused)
{
    CRegistrar registrar;
    EXPECT_EQ(registrar.AddReplacement(nullptr, L"value"), E_INVALIDARG);
    EXPECT_EQ(registrar.AddReplacement(L"name", nullptr), E_INVALIDARG);
    EXPECT_EQ(registrar.Run(nullptr, true), E_INVALIDARG);
}

TEST_F(RegistrarTest, ReadsNamesValuesBlocksAndVariables)
{
    struct Case {
        const wchar_t* script;
        RegistryTree tree;
    };
    // The names x and X are the same variable to the registrar and the first one added wins, so
    // %X% below yields first.
    const Variables variables{{L"Module", L"m"}, {L"APPID", L"id"}, {L"x", L"first"}, {L"X", L"second"}};
    // In the trees, a default value follows the key's path after an equals sign and a named value
    // stands in brackets. Doubling escapes both special characters: '100%%' is 100%, and
    // '%module%%%' is the variable's m followed by one percent sign. In a quoted string '''' is a
    // single quote. A val written after a subkey's block still belongs to the outer key, as v2
    // does to a.
    const Case cases[] = {
        {L"HKCR { 'two words' { bare.name = s 'x' } }", {L"two words", L"two words\\bare.name = x"}},
        {L"HKCR\r\n{\r\n\ta\r\n\t{\r\n\t\tval v1 = s '1'\r\n\t\tb = s '2'\r\n\t\t{\r\n\t\t\tc\r\n\t\t}\r\n"
         L"\t\tval v2 = s '3'\r\n\t}\r\n}\r\n",
         {L"a", L"a [v1] = 1", L"a\\b = 2", L"a\\b\\c", L"a [v2] = 3"}},
        {L"HKCR { 'it''s' = s 'a''b''' { val 'q''' = s '''' } }", {L"it's = a'b'", L"it's [q'] = '"}},
        {L"HKCR { '100%%' = s '%module%%%' { val %AppId% = s 'x%MODULE%y' } }", {L"100% = m%", L"100% [id] = xmy"}},
        {L"HKCR { %X% }", {L"first"}},
        {L"HKEY_CLASSES_ROOT { noremove a { VAL v = S 'x' } } hkcr { forceremove b }", {L"a", L"a [v] = x", L"b"}},
        {L"HKCR { } HKCR { a }", {L"a"}},
        {L"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(RunScript(c.script, true, variables), S_OK);
        EXPECT_EQ(root_.Tree(), c.tree);
        // The cases share one scratch root, so what one wrote must go before the next is compared.
        root_.Clear();
    }
}

TEST_F(RegistrarTest, RefusesMalformedScriptsBeforeWritingAnything)
{
    // The braces balance: 601 opened, counting the root's, and 601 closed. Only the depth of
    // nesting can make this script invalid.
    std::wstring tooDeep = L"HKCR {";
    for (int level = 0; level < 600; ++level) tooDeep += L" a {";
    for (int level = 0; level <= 600; ++level) tooDeep += L" }";

    const Variables variables{{L"SLASHED", L"a\\b"}, {L"EMPTY", L""}};
    // Several rows begin with a valid part, such as the block that creates a before a later block
    // names an unknown variable. They show that the whole script is checked first. A variable's
    // value is also held to the rules for key names, so an empty one or one with a backslash is
    // refused.
    const std::wstring scripts[] = {
        L"HKCR { a = s '%NOPE%' }",
        L"HKCR { a } HKCR { b = s '%NOPE%' }",
        L"HKCR { a = s 'open }",
        L"HKCR { a = s '100%' }",
        L"HKCR { a%b }",
        L"HKCR { a",
        L"HKCR a }",
        L"HKXX { a }",
        L"HKCR { a } }",
        L"HKCR { a = }",
        L"HKCR { a = d '5' }",
        L"HKCR { a = s bare }",
        L"HKCR { val v = s 'x' }",
        L"HKCR { a { val v } }",
        L"HKCR { a { val '' = s 'x' } }",
        L"HKCR { a { ForceRemove val v = s 'x' } }",
        L"HKCR { '' = s 'x' }",
        L"HKCR { %EMPTY% }",
        L"HKCR { 'a\\b' }",
        L"HKCR { %SLASHED% }",
        L"HKCR { Delete a }",
        L"HKCR { 'a'{ } }",
        tooDeep,
    };
    for (const std::wstring& script : scripts) {
        SCOPED_TRACE(script);
        EXPECT_EQ(RunScript(script, true, variables), kExpectScriptInvalid);
        // Unregistration reads the script under the same rules and gives the same answer.
        EXPECT_EQ(RunScript(script, false, variables), kExpectScriptInvalid);
        EXPECT_EQ(root_.Tree(), RegistryTree{});
    }
}

TEST_F(RegistrarTest, ReplacementValuesAreNeverReadAsScript)
{
    // The values hold braces, keywords, quotes and percent signs, which would change the script if
    // it were read again after replacement. They must arrive unchanged, including the %DATA%
    // inside the name, which is not replaced a second time.
    const std::wstring name = L"} ForceRemove { %DATA%'";
    const std::wstring data = L"C:\\50% '} {%NAME%.dll";
    const Variables variables{{L"NAME", name}, {L"DATA", data}, {L"FLAG", L"NoRemove"}};
    // As FLAG's value is not read as a keyword, the end of this script makes two sibling keys,
    // NoRemove and unprotected.
    const wchar_t script[] = L"HKCR { %NAME% = s '%DATA%' { val %NAME% = s '%DATA%' } %FLAG% unprotected }";

    EXPECT_EQ(RunScript(script, true, variables), S_OK);
    EXPECT_EQ(root_.Tree(),
              (RegistryTree{name + L" = " + data, name + L" [" + name + L"] = " + data, L"NoRemove", L"unprotected"}));

    // A value that spells a keyword is a key's name, so nothing is kept.
    EXPECT_EQ(RunScript(script, false, variables), S_OK);
    EXPECT_EQ(root_.Tree(), RegistryTree{});
}

TEST_F(RegistrarTest, DoubledQuotesOfAValueCountOnceInsideAQuotedString)
{
    // The same value is used bare as the key's name and quoted as its data. The name keeps both
    // quotes, O''Brien.dll, while the data receives one, O'Brien.dll.
    EXPECT_EQ(RunScript(L"HKCR { %MODULE% = s '%MODULE%' }", true, {{L"MODULE", L"O''Brien.dll"}}), S_OK);
    EXPECT_EQ(root_.Tree(), RegistryTree{L"O''Brien.dll = O'Brien.dll"});
}

TEST_F(RegistrarTest, RegisteringWritesTheWholeTreeAndAgainChangesNothing)
{
    // The second pass runs over the finished tree and must neither fail on existing keys nor leave
    // anything extra.
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(RunScript(AppIdScript(), true, kLibraryVariables), S_OK);
        EXPECT_EQ(RunScript(ClassScript(), true, kLibraryVariables), S_OK);
        EXPECT_EQ(root_.Tree(), Merged(AppIdTree(), ClassTree()));
    }
}

TEST_F(RegistrarTest, RegistrationRemakesTheClassKeyAndKeepsWhatOthersAddedElsewhere)
{
    // These three additions lie under the class key, which the script marks ForceRemove, so
    // registration deletes them with the old key.
    root_.CreateKey(kClassKey + L"\\Foreign");
    root_.SetString(kClassKey, L"Foreign", L"x");
    root_.SetString(kClassKey + L"\\InprocServer32", L"Foreign", L"x");
    // The program identifier's key is not marked ForceRemove. Its default value is overwritten,
    // here even changing from a number to a string, while the foreign value and subkey remain.
    root_.SetDword(L"Brindlemoss.BinaryFile", nullptr, 7);
    root_.SetString(L"Brindlemoss.BinaryFile", L"Foreign", L"kept");
    root_.SetString(L"Brindlemoss.BinaryFile\\Foreign", nullptr, L"kept");
    root_.CreateKey(L"CLSID\\{00000000-0000-0000-0000-000000000001}");

    EXPECT_EQ(RunScript(ClassScript(), true, kLibraryVariables), S_OK);
    EXPECT_EQ(root_.Tree(), Merged(ClassTree(), {
                                                    L"Brindlemoss.BinaryFile [Foreign] = kept",
                                                    L"Brindlemoss.BinaryFile\\Foreign = kept",
                                                    L"CLSID\\{00000000-0000-0000-0000-000000000001}",
                                                }));
}

TEST_F(RegistrarTest, UnregistrationLeavesOnlyTheKeysMarkedNoRemove)
{
    EXPECT_EQ(RunScript(AppIdScript(), true, kLibraryVariables), S_OK);
    EXPECT_EQ(RunScript(ClassScript(), true, kLibraryVariables), S_OK);

    // The scripts are undone in the reverse order of registration. Only AppID and CLSID carry
    // NoRemove, so they stay, empty.
    EXPECT_EQ(RunScript(ClassScript(), false, kLibraryVariables), S_OK);
    EXPECT_EQ(RunScript(AppIdScript(), false, kLibraryVariables), S_OK);
    EXPECT_EQ(root_.Tree(), (RegistryTree{L"AppID", L"CLSID"}));
}

TEST_F(RegistrarTest, NoRemoveKeepsKeysAndValuesOnUnregistration)
{
    // The mark applies to the one entry it precedes: kept and v survive, while w and gone, which
    // lie inside the kept key, are removed.
    const wchar_t script[] = L"HKCR { NoRemove kept { NoRemove val v = s '1' val w = s '2' gone } }";
    EXPECT_EQ(RunScript(script, true), S_OK);
    EXPECT_EQ(RunScript(script, false), S_OK);
    EXPECT_EQ(root_.Tree(), (RegistryTree{L"kept", L"kept [v] = 1"}));
}

TEST_F(RegistrarTest, KeysWithSubkeysOfOthersStayWithTheirDefaultValues)
{
    EXPECT_EQ(RunScript(ClassScript(), true, kLibraryVariables), S_OK);
    // A foreign subkey stops its parent from being deleted, and the parent's own parents with it.
    // The named values, such as ThreadingModel, and the script's other subkeys still go; the
    // default values of the surviving keys stay.
    root_.CreateKey(L"Brindlemoss.BinaryFile\\Foreign");
    root_.CreateKey(kClassKey + L"\\InprocServer32\\Foreign");

    EXPECT_EQ(RunScript(ClassScript(), false, kLibraryVariables), S_OK);
    EXPECT_EQ(root_.Tree(), (RegistryTree{
                                L"Brindlemoss.BinaryFile = BinaryFile Class",
                                L"Brindlemoss.BinaryFile\\Foreign",
                                L"CLSID",
                                kClassKey + L" = BinaryFile Class",
                                kClassKey + L"\\InprocServer32 = " + kModulePath,
                                kClassKey + L"\\InprocServer32\\Foreign",
                            }));
}

TEST_F(RegistrarTest, UnregisteringWhatIsNotThereSucceedsAndWritesNothing)
{
    // The CLSID key is marked NoRemove, yet unregistration must not create it while looking for
    // the class below it.
    EXPECT_EQ(RunScript(ClassScript(), false, kLibraryVariables), S_OK);
    EXPECT_EQ(RunScript(AppIdScript(), false, kLibraryVariables), S_OK);
    EXPECT_EQ(root_.Tree(), RegistryTree{});
}

// A non-volatile key cannot be made below a volatile one, while keys before
// it in the script are written normally.
TEST_F(RegistrarTest, AFailurePartWayRemovesWhatTheScriptWroteAndReturnsTheFailure)
{
    // The script writes the two program identifier keys before it reaches the class below CLSID,
    // where the failure comes. Those keys must be gone afterwards, while CLSID, which was there
    // before and is marked NoRemove, remains.
    root_.CreateKey(L"CLSID", REG_OPTION_VOLATILE);
    EXPECT_EQ(RunScript(ClassScript(), true, kLibraryVariables), HRESULT_FROM_WIN32(ERROR_CHILD_MUST_BE_VOLATILE));
    EXPECT_EQ(root_.Tree(), RegistryTree{L"CLSID"});
}

TEST_F(RegistrarTest, AFailureUndoesItsOwnRootBlockAndRunsNoLaterOne)
{
    root_.CreateKey(L"volatile", REG_OPTION_VOLATILE);
    // The first block is complete and keeps its key. The second writes gone, then fails at child,
    // so gone is taken back, never is not reached and the existing volatile key stays. The third
    // block is not started.
    const wchar_t script[] = L"HKCR { kept = s '1' } HKCR { gone = s '2' NoRemove volatile { child } never } HKCR { later }";
    EXPECT_EQ(RunScript(script, true), HRESULT_FROM_WIN32(ERROR_CHILD_MUST_BE_VOLATILE));
    EXPECT_EQ(root_.Tree(), (RegistryTree{L"kept = 1", L"volatile"}));
}

// The comparison covers tabs, line ends and the last byte, so a change in how the build writes the
// scripts fails here even if the registrar would read them the same way.
TEST(RegistryScripts, GeneratedFilesHoldExactlyTheseBytes)
{
    const std::string clsid = Narrow(kClsid);
    const std::string libid = Narrow(kLibId);
    const std::string appIdScript =
        "HKCR\r\n"
        "{\r\n"
        "\tNoRemove AppID\r\n"
        "\t{\r\n"
        "\t\t'%APPID%' = s 'Brindlemoss'\r\n"
        "\t\t'Brindlemoss.DLL'\r\n"
        "\t\t{\r\n"
        "\t\t\tval AppID = s '%APPID%'\r\n"
        "\t\t}\r\n"
        "\t}\r\n"
        "}\r\n";
    // The class and library identifiers are written into the script as text, while the module path
    // and the application identifier stay variables to be filled in when it is run.
    const std::string classScript =
        "HKCR\r\n"
        "{\r\n"
        "\tBrindlemoss.BinaryFile.1 = s 'BinaryFile Class'\r\n"
        "\t{\r\n"
        "\t\tCLSID = s '" + clsid + "'\r\n"
        "\t}\r\n"
        "\tBrindlemoss.BinaryFile = s 'BinaryFile Class'\r\n"
        "\t{\r\n"
        "\t\tCLSID = s '" + clsid + "'\r\n"
        "\t\tCurVer = s 'Brindlemoss.BinaryFile.1'\r\n"
        "\t}\r\n"
        "\tNoRemove CLSID\r\n"
        "\t{\r\n"
        "\t\tForceRemove " + clsid + " = s 'BinaryFile Class'\r\n"
        "\t\t{\r\n"
        "\t\t\tProgID = s 'Brindlemoss.BinaryFile.1'\r\n"
        "\t\t\tVersionIndependentProgID = s 'Brindlemoss.BinaryFile'\r\n"
        "\t\t\tForceRemove Programmable\r\n"
        "\t\t\tInprocServer32 = s '%MODULE%'\r\n"
        "\t\t\t{\r\n"
        "\t\t\t\tval ThreadingModel = s 'Apartment'\r\n"
        "\t\t\t}\r\n"
        "\t\t\tval AppID = s '%APPID%'\r\n"
        "\t\t\tTypeLib = s '" + libid + "'\r\n"
        "\t\t}\r\n"
        "\t}\r\n"
        "}\r\n";
    const Bytes appIdBytes = ScriptFileBytes("AppID.rgs");
    const Bytes classBytes = ScriptFileBytes("BinaryFile.rgs");
    EXPECT_EQ(std::string(appIdBytes.begin(), appIdBytes.end()), appIdScript);
    EXPECT_EQ(std::string(classBytes.begin(), classBytes.end()), classScript);
}

TEST(RegistryScripts, TheLibraryCarriesThemAsRegistry101And102)
{
    const brindlemoss::UniqueLibrary library = LoadBuiltDllAsData();
    ASSERT_TRUE(library);
    struct Script {
        WORD id;
        const char* file;
    };
    const Script scripts[] = {{IDR_APPID_REGISTRY_SCRIPT, "AppID.rgs"}, {IDR_BINARYFILE_REGISTRY_SCRIPT, "BinaryFile.rgs"}};
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.id);
        // The language is part of the lookup, so the scripts must be stored under this one as well
        // as under the right type and number.
        const Bytes bytes = ResourceBytes(library.get(), L"REGISTRY", MAKEINTRESOURCEW(script.id), kChineseSimplified);
        // An empty result stops the test here, so that a missing resource is not compared with a
        // script file that also came back empty.
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, ScriptFileBytes(script.file));
    }
}

} // namespace
