// Read and Write of whole byte files.
#include "binary_file_instance.h"
#include "error_objects.h"
#include "expected_failures.h"
#include "late_bound_caller.h"
#include "platform_difference.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <thread>

using brindlemoss::UniqueBstr;
using brindlemoss::UniqueSafeArray;
using brindlemoss::UniqueVariant;
using Microsoft::WRL::ComPtr;

namespace {

// GoogleTest builds a new fixture for each test, so each has its own file_ and folder_. Read and
// Write make a BSTR from a std::wstring; the tests that need a null name call file_ directly.
class ByteFileTest : public ::testing::Test {
protected:
    void SetUp() override { PublishSentinel(); }

    HRESULT Read(const std::wstring& name, VARIANT* result)
    {
        return file_->Read(MakeBstr(name).get(), result);
    }
    HRESULT Write(const std::wstring& name, const VARIANT& data)
    {
        return file_->Write(MakeBstr(name).get(), data);
    }

    ComPtr<IBinaryFile> file_ = MakeBinaryFile();
    ScratchFolder folder_;
};

TEST_F(ByteFileTest, ReadGivesTheFileInANewArrayWithLowerBoundZero)
{
    // An empty file must give an array too, with bounds 0 and -1; five bytes give 0 and 4. The
    // zero in the middle would show a reading that stopped there.
    for (const Bytes& content : {Bytes{}, Bytes{1, 2, 0, 254, 255}}) {
        WriteFileBytes(folder_ / L"in.bin", content);
        UniqueVariant result;
        // Preset to another type, so the check below proves that Read set it; the bounds start at
        // -7 for the same reason.
        result->vt = VT_I4;
        ASSERT_EQ(Read(folder_ / L"in.bin", result.get()), S_OK);
        ASSERT_EQ(result->vt, VT_ARRAY | VT_UI1);
        EXPECT_EQ(SafeArrayGetDim(result->parray), 1u);
        LONG lower = -7, upper = -7;
        SafeArrayGetLBound(result->parray, 1, &lower);
        SafeArrayGetUBound(result->parray, 1, &upper);
        EXPECT_EQ(lower, 0);
        EXPECT_EQ(upper, static_cast<LONG>(content.size()) - 1);
        EXPECT_EQ(BytesOf(*result.get()), content);
    }
    EXPECT_TRUE(NothingPublished());
}

TEST_F(ByteFileTest, ReadUsesTheNameUpToItsFirstZeroUnit)
{
    WriteFileBytes(folder_ / L"a.bin", {7, 8});
    // The length 5 is needed: built from the pointer alone, the string would end at its leading
    // zero and add nothing to the name.
    const std::wstring name = (folder_ / L"a.bin") + std::wstring(L"\0junk", 5);
    UniqueVariant result;
    ASSERT_EQ(file_->Read(MakeBstr(name).get(), result.get()), S_OK);
    EXPECT_EQ(BytesOf(*result.get()), (Bytes{7, 8}));
}

TEST_F(ByteFileTest, ReadRefusesNullPointersWithoutTouchingTheVariant)
{
    // A null name must leave the caller's variant as it was, unlike the failures in the next test,
    // which end in VT_EMPTY.
    VARIANT result;
    result.vt = VT_I4;
    result.lVal = 42;
    EXPECT_EQ(file_->Read(nullptr, &result), E_POINTER);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(file_->Read(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(file_->Read(MakeBstr(folder_ / L"x").get(), nullptr), E_POINTER);
    EXPECT_TRUE(NothingPublished());
}

TEST_F(ByteFileTest, ReadFailuresLeaveAnEmptyVariant)
{
    CreateDirectoryW((folder_ / L"dir").c_str(), nullptr);
    struct Case {
        const char* what;
        std::wstring name;
        HRESULT result;
        const ExpectedFailure* published;
    };
    // 2^31 is one more than a LONG can count. 4 GiB and 5 bytes has 5 as the low half of its size,
    // so a size cut to 32 bits would pass for a small file. A null last member means that the
    // failure publishes nothing.
    const Case cases[] = {
        {"missing file", folder_ / L"missing.bin", kExpectOpenFileFailed.code, &kExpectOpenFileFailed},
        {"a directory", folder_ / L"dir", kExpectOpenFileFailed.code, &kExpectOpenFileFailed},
        {"empty name", L"", kExpectOpenFileFailed.code, &kExpectOpenFileFailed},
        {"missing drive", L"\\\\?\\Q:\\no\\such.bin", kExpectOpenFileFailed.code, &kExpectOpenFileFailed},
        {"2^31 bytes", UnixFixture("2GiB.bin"), E_OUTOFMEMORY, nullptr},
        {"4 GiB and 5 bytes", UnixFixture("4GiB+5.bin"), E_OUTOFMEMORY, nullptr},
        {"shorter than its size", UnixFixture("short-read.bin"), kExpectReadFileFailed.code, &kExpectReadFileFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (UnstagedFixture(c.name)) continue;
        // Renewed for each case, so that what an earlier case published cannot satisfy this one's
        // check.
        PublishSentinel();
        UniqueVariant result;
        result->vt = VT_I4;
        EXPECT_EQ(Read(c.name, result.get()), c.result);
        EXPECT_EQ(result->vt, VT_EMPTY);
        EXPECT_TRUE(c.published ? Published(*c.published) : NothingPublished());
    }
}

TEST_F(ByteFileTest, WriteStoresTheArrayWhateverItsLowerBound)
{
    struct Case {
        const char* what;
        Bytes bytes;
        LONG lowerBound;
    };
    // With lower bound 0x7FFFFFFF the second element's index no longer fits a LONG, so the bytes
    // must be taken by their offset in the data, not by index.
    const Case cases[] = {
        {"lower bound 0", {1, 2, 3, 4}, 0},
        {"lower bound 1", {9, 8, 7}, 1},
        {"negative lower bound", {5, 6}, -100},
        {"bounds that wrap past the largest value", {1, 2, 3}, 0x7FFFFFFF},
        {"no elements", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These 100 old bytes, more than any case writes, would show behind the new content if the
        // file were not cut.
        WriteFileBytes(folder_ / L"out.bin", Bytes(100, 0xAA));
        ByteArrayVariant data(c.bytes, c.lowerBound);
        EXPECT_EQ(Write(folder_ / L"out.bin", data.value), S_OK);
        EXPECT_EQ(ReadFileBytes(folder_ / L"out.bin"), c.bytes);
        // The caller's array is neither changed, freed nor left locked.
        EXPECT_EQ(BytesOf(data.value), c.bytes);
        EXPECT_EQ(data.value.parray->cLocks, 0u);
    }
    EXPECT_TRUE(NothingPublished());
}

// One level only: a reference to a reference is refused in
// WriteRefusesEveryOtherShapeBeforeTouchingAnything.
TEST_F(ByteFileTest, WriteFollowsOneReferenceToAByteArrayVariant)
{
    ByteArrayVariant inner({0x10, 0x20, 0x30});
    ASSERT_EQ(Write(folder_ / L"out.bin", ReferenceTo(&inner.value)), S_OK);
    EXPECT_EQ(ReadFileBytes(folder_ / L"out.bin"), (Bytes{0x10, 0x20, 0x30}));
}

TEST_F(ByteFileTest, WriteCreatesMissingParentsAndReadGivesTheBytesBack)
{
    Bytes content(70000);
    // The values run 7, 38, 69 and so on and repeat only after 256 bytes, so a shift by fewer
    // bytes would show. 70000 is also more than 16 bits can count.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i * 31 + 7);
    const std::wstring name = folder_ / L"new1\\new2\\round.bin";
    // The lower bound 5 is not kept in the file, so reading back gives 0.
    ByteArrayVariant data(content, 5);
    ASSERT_EQ(Write(name, data.value), S_OK);
    EXPECT_TRUE(DirectoryExists(folder_ / L"new1\\new2"));

    UniqueVariant result;
    ASSERT_EQ(Read(name, result.get()), S_OK);
    EXPECT_EQ(BytesOf(*result.get()), content);
    LONG lower = -1;
    SafeArrayGetLBound(result->parray, 1, &lower);
    EXPECT_EQ(lower, 0);
}

TEST_F(ByteFileTest, WriteRefusesEveryOtherShapeBeforeTouchingAnything)
{
    // The two targets below catch two kinds of damage: keep.bin would be cut by an early open, and
    // the folder "new" would appear if parents were made first.
    WriteFileBytes(folder_ / L"keep.bin", {1, 2, 3});
    ByteArrayVariant bytes({4, 5});
    VARIANT byteReference = ReferenceTo(&bytes.value);

    VARIANT arrayByReference;
    // Here the array itself is passed by reference, where the accepted form is a whole variant by
    // reference. It borrows the array that `bytes` holds.
    arrayByReference.vt = VT_ARRAY | VT_UI1 | VT_BYREF;
    arrayByReference.pparray = &bytes.value.parray;

    const VARIANT referenceToReference = ReferenceTo(&byteReference);
    const VARIANT nullReference = ReferenceTo(nullptr);
    const UniqueVariant empty;

    UniqueVariant text;
    text->vt = VT_BSTR;
    // In memory these units are the bytes 1, 2, 3, 4, so the string could pass for data if only
    // its content counted; it is refused for its type.
    text->bstrVal = SysAllocString(L"\x0201\x0403");

    UniqueVariant variants;
    variants->vt = VT_ARRAY | VT_VARIANT;
    variants->parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);

    const VARIANT integer = IntegerArgument(0x01020304);

    struct Case {
        const char* what;
        const VARIANT* data;
    };
    const Case cases[] = {
        {"a byte array by reference", &arrayByReference}, {"a reference to a reference", &referenceToReference},
        {"a null reference", &nullReference},              {"VT_EMPTY", empty.get()},
        {"a string", text.get()},                          {"an array of variants", variants.get()},
        {"an integer", &integer},
    };
    const std::wstring before = folder_.Snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Write(folder_ / L"keep.bin", *c.data), E_INVALIDARG);
        EXPECT_EQ(Write(folder_ / L"new\\x.bin", *c.data), E_INVALIDARG);
    }
    EXPECT_EQ(folder_.Snapshot(), before);
    EXPECT_TRUE(NothingPublished());
}

TEST_F(ByteFileTest, WriteAnswersUnusableArraysWithOutOfMemoryBeforeTouchingAnything)
{
    WriteFileBytes(folder_ / L"keep.bin", {1, 2, 3});
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    const UniqueSafeArray twoDimensions(SafeArrayCreate(VT_UI1, 2, bounds));
    BareDescriptor tooMany(1, 0x80000000u, 0);
    BareDescriptor noData(1, 16, 0);
    BareDescriptor noDimensions(0, 0, 0);

    struct Case {
        const char* what;
        SAFEARRAY* array;
    };
    const Case cases[] = {
        {"a null array", nullptr},
        {"two dimensions", twoDimensions.get()},
        {"no dimensions", noDimensions.array},
        {"2^31 elements", tooMany.array},
        {"bounds without a data block", noData.array},
    };
    const std::wstring before = folder_.Snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VARIANT data;
        // The type is the accepted one, so the answer turns on the array alone: E_OUTOFMEMORY,
        // where a wrong type gives E_INVALIDARG.
        data.vt = VT_ARRAY | VT_UI1;
        data.parray = c.array;
        EXPECT_EQ(Write(folder_ / L"keep.bin", data), E_OUTOFMEMORY);
        EXPECT_EQ(Write(folder_ / L"new\\x.bin", data), E_OUTOFMEMORY);
    }
    EXPECT_EQ(folder_.Snapshot(), before);
    EXPECT_TRUE(NothingPublished());
}

TEST_F(ByteFileTest, WriteTestsTheNameBeforeTheData)
{
    // With a valid name an empty variant gives E_INVALIDARG, so E_POINTER here shows that the name
    // is tested first.
    const UniqueVariant empty;
    EXPECT_EQ(file_->Write(nullptr, *empty.get()), E_POINTER);
    ByteArrayVariant data({1});
    EXPECT_EQ(file_->Write(nullptr, data.value), E_POINTER);
    EXPECT_TRUE(NothingPublished());
}

TEST_F(ByteFileTest, WriteFailuresOfTheFileSystemArePublished)
{
    WriteFileBytes(folder_ / L"plain.bin", {1});
    CreateDirectoryW((folder_ / L"dir").c_str(), nullptr);
    struct Case {
        const char* what;
        std::wstring name;
        const ExpectedFailure& failure;
    };
    // Failing to make a folder and failing to open the file are told apart. plain.bin\sub\x.bin
    // needs a folder below a plain file, so making it fails; plain.bin\x.bin has a parent that
    // exists, so the open fails.
    const Case cases[] = {
        {"a plain file where a folder must be made", folder_ / L"plain.bin\\sub\\x.bin", kExpectCreateFailed},
        {"a missing drive", L"Q:\\new\\x.bin", kExpectCreateFailed},
        {"an empty name", L"", kExpectCreateFailed},
        {"a plain file as the parent", folder_ / L"plain.bin\\x.bin", kExpectOpenFileFailed},
        {"a folder where the file must go", folder_ / L"dir", kExpectOpenFileFailed},
        {"a name that ends in a separator", folder_ / L"made\\", kExpectOpenFileFailed},
        {"a full disk", UnixFixture("full.bin"), kExpectWriteFileFailed},
    };
    ByteArrayVariant data(Bytes(1 << 20, 0x5A));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (UnstagedFixture(c.name)) continue;
        PublishSentinel();
        EXPECT_EQ(Write(c.name, data.value), c.failure.code);
        EXPECT_TRUE(Published(c.failure));
    }
    EXPECT_EQ(ReadFileBytes(folder_ / L"plain.bin"), Bytes{1});
    // The missing folder was made before the open failed, and it stays: nothing is rolled back.
    EXPECT_TRUE(DirectoryExists(folder_ / L"made"));
}

TEST_F(ByteFileTest, WriteOfAFewBytesToAFullDiskIsReportedToo)
{
    if (UnstagedFixture(UnixFixture("full.bin"))) GTEST_SKIP() << "no full disk is staged on this host";
    // A buffered stream would take these bytes and lose them at closing.
    ByteArrayVariant data({1, 2, 3});
    // The test above writes 1 MiB to the full disk; three bytes must fail within Write as well.
    EXPECT_EQ(Write(UnixFixture("full.bin"), data.value), kExpectWriteFileFailed.code);
    EXPECT_TRUE(Published(kExpectWriteFileFailed));
}

TEST_F(ByteFileTest, DevicesAndPipesAreWrittenWithNothingCreated)
{
    ByteArrayVariant data({1, 2, 3});
    const auto text = MakeBstr(L"text");
    CreateFolders(folder_ / L"there");
    struct Case {
        std::wstring name;
        HRESULT result;
    };
    const Case cases[] = {
        {L"\\\\.\\NUL", S_OK},
        {L"NUL", S_OK},
        {folder_ / L"there\\NUL", S_OK},
        {L"\\\\?\\GLOBALROOT\\Device\\Null", S_OK},
        // Windows opens a DOS device name below any folder; Wine's open
        // looks for the folder first.
        {folder_ / L"missing\\NUL", WindowsOrWine(S_OK, kExpectOpenFileFailed.code)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        EXPECT_EQ(Write(c.name, data.value), c.result);
        EXPECT_EQ(file_->WriteString(MakeBstr(c.name).get(), text.get(), UTIL_ENCODE_TYPE_UTF8), c.result);
    }
    EXPECT_FALSE(DirectoryExists(folder_ / L"missing"));

    // A pipe that nobody serves cannot be opened; a served one takes the
    // bytes, and its server gets them whole.
    const std::wstring pipe = L"\\\\.\\pipe\\brindlemoss-test-" + std::to_wstring(GetCurrentProcessId());
    PublishSentinel();
    EXPECT_EQ(Write(pipe, data.value), kExpectOpenFileFailed.code);
    EXPECT_TRUE(Published(kExpectOpenFileFailed));

    brindlemoss::UniqueFileHandle server(
        CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 64, 0, nullptr));
    ASSERT_TRUE(server);
    Bytes received(8);
    DWORD got = 0;
    std::thread reader([&] {
        ConnectNamedPipe(server.get(), nullptr);
        ReadFile(server.get(), received.data(), static_cast<DWORD>(received.size()), &got, nullptr);
    });
    const HRESULT written = Write(pipe, data.value);
    // A failed write never connected: a client of the test's own lets the
    // server's thread go.
    if (written != S_OK) {
        brindlemoss::UniqueFileHandle client(
            CreateFileW(pipe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    }
    reader.join();
    EXPECT_EQ(written, S_OK);
    received.resize(got);
    EXPECT_EQ(received, (Bytes{1, 2, 3}));
}

} // namespace
