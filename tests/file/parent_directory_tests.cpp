// Making the missing directories above a file.
#include "apartment.h"
#include "binary_file.h"
#include "binary_file_instance.h"
#include "expected_failures.h"
#include "file_system_call_log.h"
#include "path_segments.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

// The text after the last separator counts as the file name and is dropped, even when it is empty.
TEST(PathSegments, SplitKeepsEmptySegmentsAndDropsTheFileName)
{
    struct Case {
        std::wstring path;
        PathSegments segments;
    };
    const Case cases[] = {
        {L"C:\\data\\new\\out.bin", {L"C:", L"data", L"new"}},
        {L"C:/data\\new/out.bin", {L"C:", L"data", L"new"}},
        {L"\\\\server\\share\\x.bin", {L"", L"", L"server", L"share"}},
        {L"C:\\a\\\\b\\", {L"C:", L"a", L"", L"b"}},
        {L"out.bin", {}},
        {L"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(SplitPathSegments(c.path.c_str(), static_cast<std::int32_t>(c.path.size())), c.segments);
    }
    EXPECT_EQ(SplitPathSegments(L"C:\\a\\b", -1), PathSegments{});
    EXPECT_EQ(SplitPathSegments(L"C:\\a\\b", 3), (PathSegments{L"C:"}));
}

// The second argument is the index of the last segment to include, not a count. Index 1 joins two
// empty segments with one separator and so gives a single back slash.
TEST(PathSegments, JoinWritesEverySeparatorAsOneBackSlash)
{
    const PathSegments segments{L"", L"", L"server", L"share", L"dir"};
    EXPECT_EQ(JoinPathSegments(segments, 0), L"");
    EXPECT_EQ(JoinPathSegments(segments, 1), L"\\");
    EXPECT_EQ(JoinPathSegments(segments, 4), L"\\\\server\\share\\dir");
    EXPECT_EQ(JoinPathSegments({L"C:", L"data"}, 0), L"C:");
    EXPECT_EQ(JoinPathSegments({L"C:", L"data"}, 1), L"C:\\data");
}

// The result is the index of the first segment that may have to be made; 0 means that no network
// or device root was recognised.
TEST(PathSegments, VolumeRootsOfNetworkAndDevicePathsAreSkipped)
{
    struct Case {
        std::wstring path;
        std::int32_t first;
    };
    // For \\server\share\dir\x the segments are "", "", server, share, dir, so the first below the
    // root is 4. The UNC form has ? and UNC as well, hence 6. In \\?\c:\x the file name is dropped
    // and four segments remain, so 4 is one past the end: there is nothing to make. A root that
    // lacks its share or has an empty server name gives 0.
    const Case cases[] = {
        {L"C:\\data\\x", 0},
        {L"\\\\server\\share\\dir\\x", 4},
        {L"\\\\?\\C:\\dir\\x", 4},
        {L"\\\\?\\c:\\x", 4},
        {L"\\\\.\\C:\\dir\\x", 4},
        {L"\\\\?\\UNC\\server\\share\\dir\\x", 6},
        {L"\\\\?\\unc\\server\\share\\x", 6},
        {L"\\\\?\\UNC\\server\\x", 0},
        {L"\\\\server\\x", 0},
        {L"\\\\?\\Volume{1}\\x", 0},
        {L"\\\\\\share\\x", 0},
        {L"\\dir\\x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        const PathSegments segments = SplitPathSegments(c.path.c_str(), static_cast<std::int32_t>(c.path.size()));
        EXPECT_EQ(FirstSegmentBelowVolumeRoot(segments), c.first);
    }
}

class ParentDirectoryTest : public ::testing::Test {
protected:
    ScratchFolder folder_;
};

TEST_F(ParentDirectoryTest, MakesEachMissingDirectoryAndNeverTheFile)
{
    // The mixed slashes are deliberate input: the same three directories must result as with back
    // slashes alone.
    EXPECT_TRUE(CBinaryFile::CreateParentDirectories((folder_ / L"new1\\new2/new3\\out.bin").c_str()));
    EXPECT_TRUE(DirectoryExists(folder_ / L"new1\\new2\\new3"));
    EXPECT_FALSE(FileExists(folder_ / L"new1\\new2\\new3\\out.bin"));
    // Both checks are needed, since the last name could have been made wrongly either as a file or
    // as a directory.
    EXPECT_FALSE(DirectoryExists(folder_ / L"new1\\new2\\new3\\out.bin"));
    // All there already: nothing changes.
    const std::wstring before = folder_.Snapshot();
    EXPECT_TRUE(CBinaryFile::CreateParentDirectories((folder_ / L"new1\\new2\\new3\\out.bin").c_str()));
    EXPECT_EQ(folder_.Snapshot(), before);
}

TEST_F(ParentDirectoryTest, ResolvesARelativeNameAgainstTheCurrentDirectory)
{
    // The result is kept outside the block so that the checks run after `inTheFolder` has been
    // destroyed; they use full paths.
    bool made = false;
    {
        const CurrentDirectory inTheFolder(folder_.Path());
        // If the change of directory failed, the relative name would make its folder somewhere
        // else, so the test stops here.
        ASSERT_TRUE(inTheFolder.Entered());
        made = CBinaryFile::CreateParentDirectories(L"out\\x.bin");
    }
    EXPECT_TRUE(made);
    EXPECT_TRUE(DirectoryExists(folder_ / L"out"));
}

TEST_F(ParentDirectoryTest, ANameEndingInASeparatorMakesEveryDirectoryItNames)
{
    // With a trailing separator the file name is empty, so `dir` is a parent to be made and not
    // the file.
    EXPECT_TRUE(CBinaryFile::CreateParentDirectories((folder_ / L"a\\dir\\").c_str()));
    EXPECT_TRUE(DirectoryExists(folder_ / L"a\\dir"));
}

TEST_F(ParentDirectoryTest, PlainFilesInThePath)
{
    WriteFileBytes(folder_ / L"report.txt", {1});
    // The file is the last segment: left alone, the caller's open fails.
    EXPECT_TRUE(CBinaryFile::CreateParentDirectories((folder_ / L"report.txt\\x.bin").c_str()));
    // Here `sub` itself would have to be made inside a plain file, which cannot succeed, so the
    // failure is reported by the routine and not left to the open.
    EXPECT_FALSE(CBinaryFile::CreateParentDirectories((folder_ / L"report.txt\\sub\\x.bin").c_str()));
    EXPECT_EQ(ReadFileBytes(folder_ / L"report.txt"), Bytes{1});
}

TEST_F(ParentDirectoryTest, NamesThatCannotBeMade)
{
    const std::wstring drive = MissingDrive();
    // Without an unused drive letter the name below would not test a missing drive.
    ASSERT_FALSE(drive.empty());
    const std::wstring missingDrive = drive + L"\\new\\x.bin";
    EXPECT_FALSE(CBinaryFile::CreateParentDirectories(missingDrive.c_str()));
    EXPECT_FALSE(CBinaryFile::CreateParentDirectories(L""));
    // A network name that no server answers.
    EXPECT_FALSE(CBinaryFile::CreateParentDirectories(L"\\\\nosuchserver\\share\\new\\x.bin"));
}

TEST_F(ParentDirectoryTest, AFullPathMayHave1022CharactersAndNoMore)
{
    const std::wstring base = folder_.Path() + L"\\";
    // Each length has its own fill character, so directories made for the 1022-character name
    // cannot be mistaken for ones made by the longer names.
    const struct {
        std::size_t length;
        wchar_t fill;
    } cases[] = {{1022, L'a'}, {1023, L'b'}, {1100, L'c'}};
    for (const auto& [length, fill] : cases) {
        SCOPED_TRACE(length);
        const std::wstring name = NameOfLength(base, length, fill);
        ASSERT_EQ(name.size(), length);
        EXPECT_EQ(CBinaryFile::CreateParentDirectories(name.c_str()), length == 1022);
        // Cutting two characters removes the final separator and a one-character file name, which
        // leaves the deepest directory: 1020 characters for the name of 1022.
        EXPECT_EQ(DirectoryExists(name.substr(0, name.size() - 2)), length == 1022);
        // Nothing at all is made for a name that is too long.
        if (length != 1022) {
            // The search starts after the base and its separator, so the substring ends with the
            // first new directory. Its absence shows that the length is checked before any
            // directory is made.
            EXPECT_FALSE(DirectoryExists(name.substr(0, name.find(L'\\', base.size()))));
        }
    }
}

TEST_F(ParentDirectoryTest, DevicePathsStartBelowTheVolumeRoot)
{
    for (const wchar_t* prefix : {L"\\\\?\\", L"\\\\.\\"}) {
        SCOPED_TRACE(std::wstring(prefix) == L"\\\\?\\" ? "\\\\?\\" : "\\\\.\\");
        // The third character of the prefix picks the leaf, q1\n2 or d1\n2, so the second pass
        // cannot succeed on folders that the first one made.
        const std::wstring leaf = std::wstring(prefix[2] == L'?' ? L"q" : L"d") + L"1\\n2";
        const std::wstring name = prefix + (folder_ / leaf) + L"\\x.bin";
        EXPECT_TRUE(CBinaryFile::CreateParentDirectories(name.c_str()));
        EXPECT_TRUE(DirectoryExists(folder_ / leaf));
    }
}

TEST_F(ParentDirectoryTest, WritesThroughADevicePathSucceed)
{
    ComPtr<IBinaryFile> file = MakeBinaryFile();
    ByteArrayVariant data({1, 2});
    const std::wstring name = L"\\\\?\\" + (folder_ / L"deep\\er\\x.bin");
    // The file is written under the device path and read back under the ordinary one, which shows
    // that both lead to the same place.
    EXPECT_EQ(file->Write(MakeBstr(name).get(), data.value), S_OK);
    EXPECT_EQ(ReadFileBytes(folder_ / L"deep\\er\\x.bin"), (Bytes{1, 2}));
}

TEST_F(ParentDirectoryTest, ALiteralNameMakesOnlyTheFoldersThatItsOpenNames)
{
    // The system opens a \\?\ name as it stands, while other names are
    // normalised first; the folders made must be those of the name opened.
    struct Case {
        const wchar_t* prefix;
        const wchar_t* relative;
        HRESULT result;
        const wchar_t* written; // the file that holds the text, or null
    };
    const Case cases[] = {
        {L"\\\\?\\", L"m1\\..\\m2\\deep\\x.bin", kExpectCreateFailed.code, nullptr},
        {L"\\\\?\\", L"m1\\\\m2\\x.bin", kExpectCreateFailed.code, nullptr},
        {L"\\\\?\\", L"m1\\.\\m2\\x.bin", kExpectCreateFailed.code, nullptr},
        {L"\\\\?\\", L"m1/m2\\x.bin", kExpectCreateFailed.code, nullptr},
        {L"\\\\?\\", L"m1\\m2\\x.bin", S_OK, L"m1\\m2\\x.bin"},
        {L"", L"m1\\..\\m2\\deep\\x.bin", S_OK, L"m2\\deep\\x.bin"},
        {L"", L"m1\\\\m2\\x.bin", S_OK, L"m1\\m2\\x.bin"},
        {L"\\\\.\\", L"m1\\..\\m2\\x.bin", S_OK, L"m2\\x.bin"},
    };
    ComPtr<IBinaryFile> file = MakeBinaryFile();
    for (const Case& c : cases) {
        // Each case has a folder of its own, since an m1 or m2 left by an earlier case would upset
        // the checks on which folders exist.
        const ScratchFolder folder;
        const std::wstring name = c.prefix + (folder / c.relative);
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        EXPECT_EQ(file->WriteString(MakeBstr(name).get(), MakeBstr(L"A").get(), UTIL_ENCODE_TYPE_UTF16LE), c.result);
        if (c.written) {
            EXPECT_EQ(ReadFileBytes(folder / c.written), (Bytes{0xFF, 0xFE, 0x41, 0x00}));
            // m1 and m2 side by side would mean that the folders were made from the unnormalised
            // name. In m1\m2 the second lies inside the first, so that case passes as well.
            EXPECT_FALSE(DirectoryExists(folder / L"m1") && DirectoryExists(folder / L"m2"));
        } else {
            // Not even m1 may remain, although it could have been made before the odd part of the
            // name was reached.
            EXPECT_EQ(folder.Snapshot(), L"");
        }
    }
}

// Sixteen writers need the same six missing directories at once. One may find a directory missing
// and then fail to make it because another was quicker; that must still count as success.
TEST_F(ParentDirectoryTest, ManyWritersIntoOneNewFolderAllSucceed)
{
    constexpr int kThreads = 16;
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        const std::wstring folder = folder_ / (L"r" + std::to_wstring(round) + L"\\a\\b\\c\\d\\e");
        // Each slot starts as a failure and is set by one thread, so a writer that never reached
        // its assignment shows up.
        std::vector<HRESULT> results(kThreads, E_FAIL);
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t) {
            // `t` is captured by value because the loop goes on changing it. The rest is captured
            // by reference and outlives the threads, which are joined within the round.
            writers.emplace_back([&, t] {
                // Declared before the interface pointer, so it is destroyed after the pointer has
                // been released on this thread.
                const Apartment apartment;
                ComPtr<IBinaryFile> file = MakeBinaryFile();
                ByteArrayVariant data({static_cast<std::uint8_t>(t)});
                const std::wstring name = folder + L"\\f" + std::to_wstring(t) + L".bin";
                results[t] = file->Write(MakeBstr(name).get(), data.value);
            });
        }
        for (auto& writer : writers) writer.join();
        for (int t = 0; t < kThreads; ++t) {
            EXPECT_EQ(results[t], S_OK) << "round " << round << ", writer " << t;
            EXPECT_EQ(ReadFileBytes(folder + L"\\f" + std::to_wstring(t) + L".bin"), Bytes{static_cast<std::uint8_t>(t)});
        }
    }
}

// What the routine asks of the file system, through the test program's own
// import entries: it is linked in, so its calls go through them.
class ParentDirectoryCallsTest : public ParentDirectoryTest {
protected:
    struct Calls {
        bool result;
        int existenceTests;
        std::vector<std::wstring> creations;
    };

    // The log lives only around the one call, so the tests' own file operations are not counted.
    // The lists are copied into the result before the log goes away.
    static Calls Make(const std::wstring& name)
    {
        FileSystemCallLog log(GetModuleHandleW(nullptr));
        EXPECT_TRUE(log.Attached());
        const bool result = CBinaryFile::CreateParentDirectories(name.c_str());
        return {result, log.ExistenceTests(), log.CreationAttempts()};
    }
};

TEST_F(ParentDirectoryCallsTest, TestsFromTheParentUpAndMakesWhatIsMissingFromTheTopDown)
{
    CreateFolders(folder_ / L"a\\b\\c\\d\\e\\f");
    WriteFileBytes(folder_ / L"plain.txt", {1});
    struct Case {
        const char* what;
        std::wstring name;
        bool result;
        int existenceTests;
        std::vector<std::wstring> creations;
    };
    // The search climbs until something exists. For a\b\n1\n2\x.bin it tests n2, n1 and b, three
    // tests, and then makes n1 and n1\n2. The step back is resolved first, so u1 and a are tested.
    // A plain file ends the climb just as a folder does, and making `sub` inside it then fails.
    // The cases share one tree, so a new case needs names that no earlier one has made.
    const Case cases[] = {
        {"the parent exists", folder_ / L"a\\b\\c\\x.bin", true, 1, {}},
        {"the parent exists, six levels down", folder_ / L"a\\b\\c\\d\\e\\f\\x.bin", true, 1, {}},
        {"a plain file as the parent", folder_ / L"plain.txt\\x.bin", true, 1, {}},
        {"two missing levels", folder_ / L"a\\b\\n1\\n2\\x.bin", true, 3,
         {folder_ / L"a\\b\\n1", folder_ / L"a\\b\\n1\\n2"}},
        {"slashes and a trailing separator", folder_ / L"a/s1/s2/", true, 3,
         {folder_ / L"a\\s1", folder_ / L"a\\s1\\s2"}},
        {"a step back", folder_ / L"a\\b\\..\\u1\\x.bin", true, 2, {folder_ / L"a\\u1"}},
        {"a plain file where a folder must be made", folder_ / L"plain.txt\\sub\\x.bin", false, 2,
         {folder_ / L"plain.txt\\sub"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Calls calls = Make(c.name);
        EXPECT_EQ(calls.result, c.result);
        EXPECT_EQ(calls.existenceTests, c.existenceTests);
        EXPECT_EQ(calls.creations, c.creations);
    }
    EXPECT_TRUE(DirectoryExists(folder_ / L"a\\b\\n1\\n2"));
    EXPECT_TRUE(DirectoryExists(folder_ / L"a\\s1\\s2"));
    EXPECT_TRUE(DirectoryExists(folder_ / L"a\\u1"));
}

TEST_F(ParentDirectoryCallsTest, NothingIsMadeUnderAPathThatNamesNoKnownVolumeRoot)
{
    // Such a path begins with the empty name, which can never be made; what
    // exists further down must not change that (\\?\Volume{...}\ exists on
    // Windows).
    const std::wstring names[] = {
        L"\\\\server\\x.bin",
        L"\\\\?\\Volume{00000000-0000-0000-0000-000000000000}\\dir\\x.bin",
        L"\\\\?\\UNC\\server\\x.bin",
    };
    for (const std::wstring& name : names) {
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        const Calls calls = Make(name);
        EXPECT_FALSE(calls.result);
        EXPECT_EQ(calls.creations, std::vector<std::wstring>{});
    }
}

TEST_F(ParentDirectoryCallsTest, ADeviceNameHasNothingAboveItToMake)
{
    // Devices, pipes and DOS device names (which resolve to \\.\NAME, even
    // below a folder that does not exist) go straight to the open.
    const std::wstring names[] = {
        L"\\\\.\\NUL",
        L"\\\\.\\CON",
        L"\\\\.\\pipe\\name",
        L"\\\\.\\pipe\\dir\\x.bin",
        L"\\\\?\\GLOBALROOT\\Device\\Null",
        L"NUL",
        folder_ / L"missing\\NUL",
        folder_ / L"missing\\deeper\\con",
    };
    for (const std::wstring& name : names) {
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        const Calls calls = Make(name);
        EXPECT_TRUE(calls.result);
        EXPECT_EQ(calls.existenceTests, 0);
        EXPECT_EQ(calls.creations, std::vector<std::wstring>{});
    }
    EXPECT_FALSE(DirectoryExists(folder_ / L"missing"));
}

TEST_F(ParentDirectoryCallsTest, TheMethodsOfTheBuiltServerTestNoFolderOfAFileThatTheyCanOpenAtOnce)
{
    CreateFolders(folder_ / L"a\\b\\c");
    ComPtr<IBinaryFile> file = MakeBinaryFile();
    ByteArrayVariant data({1, 2, 3});
    const auto text = MakeBstr(L"text");
    int existenceTests[3] = {};
    std::vector<std::wstring> creations;
    std::size_t opensOfAMissingFolder = 0;
    {
        FileSystemCallLog log(ProcessServer().Module());
        ASSERT_TRUE(log.Attached());
        EXPECT_EQ(file->Write(MakeBstr(folder_ / L"a\\b\\c\\x.bin").get(), data.value), S_OK);
        existenceTests[0] = log.ExistenceTests();
        log.Clear();
        EXPECT_EQ(file->WriteString(MakeBstr(folder_ / L"a\\b\\c\\y.txt").get(), text.get(), UTIL_ENCODE_TYPE_UTF8),
                  S_OK);
        existenceTests[1] = log.ExistenceTests();
        log.Clear();
        EXPECT_EQ(file->Write(MakeBstr(folder_ / L"a\\n1\\n2\\x.bin").get(), data.value), S_OK);
        existenceTests[2] = log.ExistenceTests();
        creations = log.CreationAttempts();
        opensOfAMissingFolder = log.Opens().size();
    }
    // An open in an existing folder needs no test of it; a failed open
    // (the folder missing) is followed by the tests from the parent up.
    EXPECT_EQ(existenceTests[0], 0);
    EXPECT_EQ(existenceTests[1], 0);
    EXPECT_EQ(existenceTests[2], 3);
    EXPECT_EQ(creations, (std::vector<std::wstring>{folder_ / L"a\\n1", folder_ / L"a\\n1\\n2"}));
    EXPECT_EQ(opensOfAMissingFolder, 2u);
    EXPECT_EQ(ReadFileBytes(folder_ / L"a\\n1\\n2\\x.bin"), (Bytes{1, 2, 3}));
}

} // namespace
