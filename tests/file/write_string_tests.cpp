// WriteString: the byte-order marks and the bytes of each encoding.
#include "binary_file_instance.h"
#include "error_objects.h"
#include "expected_failures.h"
#include "encodings.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using brindlemoss::UniqueBstr;
using Microsoft::WRL::ComPtr;

namespace {

class WriteStringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The locale encoding's expectations are those of code page 1252,
        // which the test runner selects through the locale.
        ASSERT_EQ(GetACP(), 1252u);
        PublishSentinel();
    }

    // Takes the BSTR as it is, so tests can pass null or a text with an odd number of bytes, which
    // a std::wstring cannot express.
    HRESULT WriteBstr(const std::wstring& name, BSTR text, UTIL_ENCODE_TYPE type)
    {
        return file_->WriteString(MakeBstr(name).get(), text, type);
    }
    HRESULT WriteString(const std::wstring& name, const std::wstring& text, UTIL_ENCODE_TYPE type)
    {
        // The temporary BSTR lives until the end of the full expression, and so through the call.
        return WriteBstr(name, MakeBstr(text).get(), type);
    }

    ComPtr<IBinaryFile> file_ = MakeBinaryFile();
    ScratchFolder folder_;
};

TEST_F(WriteStringTest, EachEncodingWritesItsMarkAndTheTextsBytes)
{
    const std::wstring text = L"A\u20AC\U0001F600";  // A, €, 😀 (0041 20AC D83D DE00)
    struct Case {
        UTIL_ENCODE_TYPE type;
        Bytes file;
    };
    // The last character is a surrogate pair. UTF-16BE swaps the bytes within each unit but keeps
    // the order of the units, while UTF-32 joins the pair into 0x1F600. With the marks the files
    // have 11, 10, 10, 16 and 16 bytes.
    const Case cases[] = {
        {UTIL_ENCODE_TYPE_UTF8, {0xEF, 0xBB, 0xBF, 0x41, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}},
        {UTIL_ENCODE_TYPE_UTF16LE, {0xFF, 0xFE, 0x41, 0x00, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE}},
        {UTIL_ENCODE_TYPE_UTF16BE, {0xFE, 0xFF, 0x00, 0x41, 0x20, 0xAC, 0xD8, 0x3D, 0xDE, 0x00}},
        {UTIL_ENCODE_TYPE_UTF32LE,
         {0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0xAC, 0x20, 0x00, 0x00, 0x00, 0xF6, 0x01, 0x00}},
        {UTIL_ENCODE_TYPE_UTF32BE,
         {0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x20, 0xAC, 0x00, 0x01, 0xF6, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // All cases reuse one file name, so a write that did not truncate would show: the UTF-16
        // file is one byte shorter than the UTF-8 file before it.
        ASSERT_EQ(WriteString(folder_ / L"t.txt", text, c.type), S_OK);
        EXPECT_EQ(Hex(ReadFileBytes(folder_ / L"t.txt")), Hex(c.file));
    }
    // Code page 1252 has € at 0x80, and no mark.
    ASSERT_EQ(WriteString(folder_ / L"t.txt", L"A\u20AC", UTIL_ENCODE_TYPE_DEFAULT_LOCALE), S_OK);
    EXPECT_EQ(ReadFileBytes(folder_ / L"t.txt"), (Bytes{0x41, 0x80}));
    EXPECT_TRUE(NothingPublished());
}

TEST_F(WriteStringTest, AZeroUnitIsWrittenLikeAnyOtherCharacter)
{
    // The explicit length is needed; without it the string would end at the zero and hold only the
    // first letter.
    const std::wstring text(L"a\0b", 3);
    struct Case {
        UTIL_ENCODE_TYPE type;
        Bytes text;
    };
    const Case cases[] = {
        {UTIL_ENCODE_TYPE_DEFAULT_LOCALE, {0x61, 0x00, 0x62}},
        {UTIL_ENCODE_TYPE_UTF8, {0x61, 0x00, 0x62}},
        {UTIL_ENCODE_TYPE_UTF16LE, {0x61, 0, 0, 0, 0x62, 0}},
        {UTIL_ENCODE_TYPE_UTF16BE, {0, 0x61, 0, 0, 0, 0x62}},
        {UTIL_ENCODE_TYPE_UTF32LE, {0x61, 0, 0, 0, 0, 0, 0, 0, 0x62, 0, 0, 0}},
        {UTIL_ENCODE_TYPE_UTF32BE, {0, 0, 0, 0x61, 0, 0, 0, 0, 0, 0, 0, 0x62}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_EQ(WriteString(folder_ / L"z.txt", text, c.type), S_OK);
        // The table holds the text's bytes alone and the mark is put in front here, so the locale
        // encoding fits the same check if its mark is empty.
        EXPECT_EQ(Hex(ReadFileBytes(folder_ / L"z.txt")), Hex(Concat(MarkOf(c.type), c.text)));
    }
}

TEST_F(WriteStringTest, AnEmptyTextLeavesTheMarkOnly)
{
    const char oneByte = 'x';
    for (const UTIL_ENCODE_TYPE type : kAllEncodings) {
        SCOPED_TRACE(type);
        struct Text {
            const char* what;
            UniqueBstr value;
        };
        // One byte is half a unit, so the text's length in units rounds down to 0 and it counts as
        // empty. Three bytes, by contrast, are refused in the test of refused arguments.
        Text texts[] = {
            {"null", nullptr},
            {"empty", MakeBstr(L"")},
            {"one byte, no whole unit", MakeBstrBytes(&oneByte, 1)},
        };
        for (const Text& text : texts) {
            SCOPED_TRACE(text.what);
            // The 50 old bytes must be gone afterwards, which shows that the file is truncated
            // even when there is no text to write.
            WriteFileBytes(folder_ / L"e.txt", Bytes(50, 0x33));
            EXPECT_EQ(WriteBstr(folder_ / L"e.txt", text.value.get(), type), S_OK);
            EXPECT_EQ(ReadFileBytes(folder_ / L"e.txt"), MarkOf(type));
        }
    }
    EXPECT_TRUE(NothingPublished());
}

TEST_F(WriteStringTest, RefusedArgumentsTouchNoFileOrDirectory)
{
    WriteFileBytes(folder_ / L"keep.txt", {1, 2, 3});
    const char threeBytes[] = {'a', 'b', 'c'};
    UniqueBstr odd = MakeBstrBytes(threeBytes, 3);
    UniqueBstr text = MakeBstr(L"text");
    struct Case {
        const char* what;
        BSTR text;
        int type;
    };
    const Case cases[] = {
        {"encoding 6", text.get(), 6},
        {"encoding -1", text.get(), -1},
        {"encoding 0x7FFFFFFF", text.get(), 0x7FFFFFFF},
        {"three bytes of text", odd.get(), UTIL_ENCODE_TYPE_UTF8},
        {"three bytes of text, no mark", odd.get(), UTIL_ENCODE_TYPE_DEFAULT_LOCALE},
    };
    const std::wstring before = folder_.Snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto type = static_cast<UTIL_ENCODE_TYPE>(c.type);
        EXPECT_EQ(WriteBstr(folder_ / L"keep.txt", c.text, type), E_INVALIDARG);
        EXPECT_EQ(WriteBstr(folder_ / L"new\\x.txt", c.text, type), E_INVALIDARG);
    }
    EXPECT_EQ(file_->WriteString(nullptr, text.get(), UTIL_ENCODE_TYPE_UTF8), E_POINTER);
    EXPECT_EQ(file_->WriteString(nullptr, text.get(), static_cast<UTIL_ENCODE_TYPE>(9)), E_POINTER);
    EXPECT_EQ(folder_.Snapshot(), before);
    EXPECT_TRUE(NoErrorObjectLeft());
}

TEST_F(WriteStringTest, ATextWhoseEncodingWouldNotFitInASizeIsRefusedBeforeTheFileIsTouched)
{
    // 536,870,912 units take 4 bytes each in UTF-32: 2^31, one more than a
    // size holds (a 32-bit build would wrap at 2^30 units). The longest text
    // that a BSTR can hold is within the UTF-16 encoders' limit.
    const UINT units = 536870912;
    const UniqueBstr text(SysAllocStringLen(nullptr, units));
    if (!text) GTEST_SKIP() << "a text of 1 GiB cannot be had in this process";
    WriteFileBytes(folder_ / L"kept.txt", {7});
    for (UTIL_ENCODE_TYPE type : {UTIL_ENCODE_TYPE_UTF32LE, UTIL_ENCODE_TYPE_UTF32BE}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(WriteBstr(folder_ / L"kept.txt", text.get(), type), E_OUTOFMEMORY);
        EXPECT_EQ(WriteBstr(folder_ / L"new\\x.txt", text.get(), type), E_OUTOFMEMORY);
        EXPECT_EQ(folder_.Snapshot(), L"\\kept.txt = 07\n");
        EXPECT_TRUE(NoErrorObjectLeft());
    }
}

TEST_F(WriteStringTest, Utf32RefusesLoneSurrogatesWhereUtf16PassesThemThrough)
{
    struct Case {
        const char* what;
        std::wstring text;
    };
    const Case cases[] = {
        {"a high surrogate as the last unit", L"AB\xD800"},
        {"a low surrogate alone", L"A\xDC00" L"B"},
        {"a low surrogate as the last unit", L"A\xDFFF"},
        {"a high surrogate and then a letter", L"A\xD800" L"B"},
        {"two high surrogates", L"\xDBFF\xD800\xDC00"},
        {"a lone surrogate as the whole text", L"\xDC01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const UTIL_ENCODE_TYPE type : {UTIL_ENCODE_TYPE_UTF32LE, UTIL_ENCODE_TYPE_UTF32BE}) {
            // The file that the text was meant to replace stays whole, and
            // no folder is made for a text that cannot be written.
            WriteFileBytes(folder_ / L"s.txt", {1, 2, 3, 4, 5, 6, 7, 8});
            const std::wstring before = folder_.Snapshot();
            PublishSentinel();
            EXPECT_EQ(WriteString(folder_ / L"s.txt", c.text, type), kExpectWriteFileFailed.code);
            EXPECT_TRUE(Published(kExpectWriteFileFailed));
            EXPECT_EQ(WriteString(folder_ / L"new\\s.txt", c.text, type), kExpectWriteFileFailed.code);
            EXPECT_TRUE(Published(kExpectWriteFileFailed));
            EXPECT_EQ(folder_.Snapshot(), before);
        }
        EXPECT_EQ(WriteString(folder_ / L"s.txt", c.text, UTIL_ENCODE_TYPE_UTF16LE), S_OK);
        EXPECT_EQ(ReadFileBytes(folder_ / L"s.txt").size(), 2 + 2 * c.text.size());
    }
    ASSERT_EQ(WriteString(folder_ / L"s.txt", L"A\xD800" L"B", UTIL_ENCODE_TYPE_UTF16LE), S_OK);
    EXPECT_EQ(ReadFileBytes(folder_ / L"s.txt"), (Bytes{0xFF, 0xFE, 0x41, 0x00, 0x00, 0xD8, 0x42, 0x00}));
    // A pair at the very end is joined, nothing is left over.
    ASSERT_EQ(WriteString(folder_ / L"s.txt", L"\xDBFF\xDFFF", UTIL_ENCODE_TYPE_UTF32BE), S_OK);
    EXPECT_EQ(ReadFileBytes(folder_ / L"s.txt"), (Bytes{0, 0, 0xFE, 0xFF, 0x00, 0x10, 0xFF, 0xFF}));
}

TEST_F(WriteStringTest, AConversionOf2GiBOrMoreIsRefusedBeforeTheFileIsTouched)
{
    // 715,827,883 euro signs take 3 bytes each in UTF-8: 2^31 + 1 bytes,
    // more than a size holds, so the converter cannot even say how many.
    const UINT units = 715827883;
    const UniqueBstr text(SysAllocStringLen(nullptr, units));
    if (!text) GTEST_SKIP() << "a text of 1.4 GiB cannot be had in this process";
    std::fill(text.get(), text.get() + units, L'\u20AC');
    WriteFileBytes(folder_ / L"kept.txt", {7});
    EXPECT_EQ(WriteBstr(folder_ / L"kept.txt", text.get(), UTIL_ENCODE_TYPE_UTF8), E_OUTOFMEMORY);
    EXPECT_EQ(WriteBstr(folder_ / L"new\\x.txt", text.get(), UTIL_ENCODE_TYPE_UTF8), E_OUTOFMEMORY);
    EXPECT_EQ(folder_.Snapshot(), L"\\kept.txt = 07\n");
    EXPECT_TRUE(NoErrorObjectLeft());
}

TEST_F(WriteStringTest, TheConverterReplacesWhatItCannotRepresent)
{
    ASSERT_EQ(WriteString(folder_ / L"r.txt", L"A\xD800" L"B", UTIL_ENCODE_TYPE_UTF8), S_OK);
    // The lone surrogate becomes U+FFFD, which is EF BF BD in UTF-8; the letters on both sides
    // stay.
    EXPECT_EQ(Hex(ReadFileBytes(folder_ / L"r.txt")), Hex({0xEF, 0xBB, 0xBF, 0x41, 0xEF, 0xBF, 0xBD, 0x42}));
    ASSERT_EQ(WriteString(folder_ / L"r.txt", L"\u4E2D", UTIL_ENCODE_TYPE_DEFAULT_LOCALE), S_OK);
    EXPECT_EQ(ReadFileBytes(folder_ / L"r.txt"), Bytes{'?'});
}

TEST_F(WriteStringTest, FailuresOfTheFileSystemArePublished)
{
    WriteFileBytes(folder_ / L"plain.txt", {1});
    CreateDirectoryW((folder_ / L"dir").c_str(), nullptr);
    struct Case {
        const char* what;
        std::wstring name;
        UTIL_ENCODE_TYPE type;
        const ExpectedFailure& failure;
    };
    // The two full-disk cases differ in which write fails first. UTF-16BE begins with its mark,
    // while the locale encoding has none, so there the text itself is the first transfer.
    const Case cases[] = {
        {"a plain file where a folder must be made", folder_ / L"plain.txt\\sub\\x.txt", UTIL_ENCODE_TYPE_UTF8,
         kExpectCreateFailed},
        {"a folder where the file must go", folder_ / L"dir", UTIL_ENCODE_TYPE_UTF8, kExpectOpenFileFailed},
        {"the mark to a full disk", UnixFixture("full.bin"), UTIL_ENCODE_TYPE_UTF16BE, kExpectWriteFileFailed},
        {"the text to a full disk", UnixFixture("full.bin"), UTIL_ENCODE_TYPE_DEFAULT_LOCALE,
         kExpectWriteFileFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The full-disk cases rely on a fixture that may not be set up; they are passed over then
        // and the rest still run.
        if (UnstagedFixture(c.name)) continue;
        PublishSentinel();
        EXPECT_EQ(WriteString(c.name, L"some text", c.type), c.failure.code);
        EXPECT_TRUE(Published(c.failure));
    }
    EXPECT_EQ(ReadFileBytes(folder_ / L"plain.txt"), Bytes{1});
}

TEST_F(WriteStringTest, ALargeTextRoundTripsInEveryEncoding)
{
    std::wstring text;
    // The periods 7 and 11 move the pairs to both even and odd positions: they start at units 2,
    // 16, 31 and so on. The text has 300,000 letters, 42,858 accented ones and 27,273 pairs,
    // 397,404 units in all.
    for (int i = 0; i < 300000; ++i) {
        text += wchar_t(L'a' + i % 26);
        if (i % 7 == 0) text += L'\u00E9';
        if (i % 11 == 0) text += L"\U0001F600";
    }
    ASSERT_EQ(WriteString(folder_ / L"big.txt", text, UTIL_ENCODE_TYPE_UTF16LE), S_OK);
    const Bytes le = ReadFileBytes(folder_ / L"big.txt");
    // Fatal on purpose: the comparison below would read past the end of a file that is too short.
    ASSERT_EQ(le.size(), 2 + 2 * text.size());
    EXPECT_EQ(0, std::memcmp(le.data() + 2, text.data(), 2 * text.size()));

    ASSERT_EQ(WriteString(folder_ / L"big.txt", text, UTIL_ENCODE_TYPE_UTF32BE), S_OK);
    const Bytes be = ReadFileBytes(folder_ / L"big.txt");
    std::wstring decoded;
    // Starts after the four bytes of the mark; the bound keeps an incomplete last group from being
    // read.
    for (std::size_t i = 4; i + 3 < be.size(); i += 4) {
        std::uint32_t cp = (be[i] << 24) | (be[i + 1] << 16) | (be[i + 2] << 8) | be[i + 3];
        if (cp >= 0x10000) {
            // Splits a code point back into its pair: 0x1F600 - 0x10000 = 0xF600, whose upper part
            // 0x3D gives D83D and whose low ten bits 0x200 give DE00.
            cp -= 0x10000;
            decoded += wchar_t(0xD800 | (cp >> 10));
            decoded += wchar_t(0xDC00 | (cp & 0x3FF));
        } else {
            decoded += wchar_t(cp);
        }
    }
    // Compared as a bool, so a failure does not print both long texts.
    EXPECT_TRUE(decoded == text);
}

} // namespace
