// Hostile and malformed input, as tables: every shape of Write's variant, safe
// arrays of the wrong form, texts that cannot be encoded, and file names that
// the file system takes in unusual ways. Each refusal gives its exact code,
// publishes nothing that is not due, and leaves the test folder as it was.
#include "error_objects.h"
#include "platform_difference.h"
#include "expected_failures.h"
#include "encodings.h"
#include "late_bound_caller.h"
#include "own_server_test.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <sstream>

using brindlemoss::UniqueBstr;
using brindlemoss::UniqueSafeArray;
using brindlemoss::UniqueVariant;

namespace {

// Splits a snapshot at its line ends into a set, so two snapshots compare equal whatever order
// their lines come in, and one line can be looked up by its whole text. Equal lines fall together
// into one.
std::set<std::wstring> LinesOf(const std::wstring& snapshot)
{
    std::set<std::wstring> lines;
    std::wistringstream in(snapshot);
    for (std::wstring line; std::getline(in, line);) lines.insert(line);
    return lines;
}

// The path that a snapshot line names, without the file's bytes.
std::wstring PathOf(const std::wstring& line) { return line.substr(0, line.find(L" = ")); }

// Turns wide text into printable ASCII for traces and messages: units from 0x20 to 0x7E stay, all
// others become '?'. The two units 'a' and zero show as "a?", and a surrogate pair shows as two
// question marks.
std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (const wchar_t c : text) out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    return out;
}

// Each test starts with keep.bin holding 1, 2, 3 and with the sentinel in place. keep.bin is the
// existing file that a refused call must leave alone; the tests add names in folders that do not
// exist yet, which show whether a refused call made anything.
class BadInput : public OwnServerTest {
protected:
    void SetUp() override
    {
        OwnServerTest::SetUp();
        // A failed ASSERT in the base set-up returns from that function only, so the failure has
        // to be asked for here before the folder is used.
        if (HasFatalFailure()) return;
        WriteFileBytes(folder_ / L"keep.bin", {1, 2, 3});
        PublishSentinel();
    }
};

// The base types: VT_EMPTY to VT_VERSIONED_STREAM, VT_BSTR_BLOB and VT_ILLEGAL.
std::vector<VARTYPE> BaseTypes()
{
    std::vector<VARTYPE> types;
    // The loop takes every number up to the last, also those that the system's list of types
    // leaves out. With VT_VERSIONED_STREAM at 73 that is 74 values, and the two pushed after the
    // loop make 76.
    for (VARTYPE vt = VT_EMPTY; vt <= VT_VERSIONED_STREAM; ++vt) types.push_back(vt);
    types.push_back(VT_BSTR_BLOB);
    types.push_back(VT_ILLEGAL);
    return types;
}

// Each base type alone and with every combination of the four high flags;
// VT_ILLEGAL has all bits set already.
std::vector<VARTYPE> EveryShape()
{
    std::vector<VARTYPE> shapes;
    for (const VARTYPE base : BaseTypes()) {
        if (base == VT_ILLEGAL) {
            shapes.push_back(base);
            continue;
        }
        // Each bit of `flags` stands for one of the four high type bits, so 0 to 15 gives every
        // combination. VT_UI1 (0x11) with flags 2 becomes 0x2011, a byte array; VT_VARIANT (0x0C)
        // with flags 4 becomes 0x400C, a variant reference. The 75 bases other than VT_ILLEGAL
        // give 1200 shapes, and VT_ILLEGAL itself makes 1201. VT_BSTR_BLOB with all four flags is
        // 0xFFFF too, so that value comes up twice.
        for (unsigned flags = 0; flags < 16; ++flags) {
            VARTYPE vt = base;
            if (flags & 1) vt |= VT_VECTOR;
            if (flags & 2) vt |= VT_ARRAY;
            if (flags & 4) vt |= VT_BYREF;
            if (flags & 8) vt |= VT_RESERVED;
            shapes.push_back(vt);
        }
    }
    return shapes;
}

// The two types that Write takes, 0x2011 and 0x400C. The second is accepted only when the variant
// it points to is itself of the first type.
constexpr VARTYPE kByteArray = VT_ARRAY | VT_UI1;
constexpr VARTYPE kVariantReference = VT_BYREF | VT_VARIANT;

// A variant of type `vt` whose payload is `payload`, nothing else set. The
// payload is only ever a null pointer, a byte array or a variant that holds
// one: whatever the code under test takes the type for, it cannot crash.
VARIANT Shaped(VARTYPE vt, void* payload)
{
    VARIANT v;
    std::memset(&v, 0, sizeof v);
    v.vt = vt;
    // byref lies in the same union as parray and pvarVal, so this one store sets whichever pointer
    // the type makes the callee read. The result is a plain VARIANT that borrows the payload: it
    // must not be cleared, since the payload belongs to someone else.
    v.byref = payload;
    return v;
}

// Sends each shape with three payloads, once as the data itself and once behind a reference, to an
// existing and to a new name. With 1201 shapes that is 1199 * 3 * 2 direct calls, 1200 * 3 * 2 by
// reference and 2 with a null reference: 14396 refusals. The accepted shapes follow at the end, to
// show that the same payload does get written when the type is right.
TEST_F(BadInput, WriteRefusesEveryVariantTypeButTheTwoItAccepts)
{
    const Bytes content{0xA1, 0xB2, 0xC3};
    ByteArrayVariant bytes(content);
    // `array` and `holder` point into `bytes`, which keeps ownership and has to outlive every
    // variant shaped from them.
    SAFEARRAY* array = bytes.value.parray;
    VARIANT* holder = &bytes.value;
    const std::vector<VARTYPE> shapes = EveryShape();
    UniqueBstr keep = MakeBstr(folder_ / L"keep.bin");
    UniqueBstr fresh = MakeBstr(folder_ / L"new\\deeper\\x.bin");

    struct Payload {
        const char* what;
        void* pointer;
    };
    // The two payloads that are not null hold bytes that could really be written. A type check
    // that overlooked one flag would therefore find usable data and answer S_OK, which the test
    // sees, instead of failing later for another reason.
    const Payload payloads[] = {{"null", nullptr}, {"a byte array", array}, {"a byte-array variant", holder}};

    const std::set<std::wstring> before = LinesOf(folder_.Snapshot());
    int tried = 0;
    // Tries both names for one variant. The folder and the error object are checked once after all
    // the calls, so a failure there does not tell which shape caused it; `what` names the shape
    // only for a wrong result code.
    auto expectRefused = [&](const VARIANT& data, const std::string& what) {
        for (BSTR name : {keep.get(), fresh.get()}) {
            ++tried;
            EXPECT_EQ(file_->Write(name, data), E_INVALIDARG) << what;
        }
    };
    for (const VARTYPE vt : shapes) {
        for (const Payload& payload : payloads) {
            std::ostringstream what;
            what << "type 0x" << std::hex << vt << " holding " << payload.what;
            // As the data itself; the two accepted types come below.
            if (vt != kByteArray && vt != kVariantReference) expectRefused(Shaped(vt, payload.pointer), what.str());
            // As the variant that a reference points to.
            if (vt == kByteArray) continue;
            // Here kVariantReference stays in, unlike in the direct calls: a reference to a
            // reference is refused, so exactly one level is followed. `referenced` has to be a
            // named variable because ReferenceTo is given its address.
            VARIANT referenced = Shaped(vt, payload.pointer);
            expectRefused(ReferenceTo(&referenced), "a reference to " + what.str());
        }
    }
    VARIANT nullReference = ReferenceTo(nullptr);
    expectRefused(nullReference, "a null reference");
    EXPECT_EQ(LinesOf(folder_.Snapshot()), before);
    EXPECT_TRUE(NothingPublished());
    std::printf("bad input: %zu variant types, %d refused Write calls\n", shapes.size(), tried);

    // The two accepted shapes, with a null array as the only bad payload.
    VARIANT nullArray = Shaped(kByteArray, nullptr);
    VARIANT referenceToNullArray = ReferenceTo(&nullArray);
    // The type is one of the accepted two, so the refusal comes from the array and not from the
    // type: the code is E_OUTOFMEMORY where a wrong type gives E_INVALIDARG.
    EXPECT_EQ(file_->Write(fresh.get(), nullArray), E_OUTOFMEMORY);
    EXPECT_EQ(file_->Write(fresh.get(), referenceToNullArray), E_OUTOFMEMORY);
    EXPECT_EQ(LinesOf(folder_.Snapshot()), before);
    EXPECT_TRUE(NothingPublished());

    VARIANT reference = ReferenceTo(holder);
    EXPECT_EQ(file_->Write(fresh.get(), bytes.value), S_OK);
    EXPECT_EQ(ReadFileBytes(folder_ / L"new\\deeper\\x.bin"), content);
    // Empties the file between the two writes. Otherwise the bytes of the direct write would still
    // be there, and the comparison after the write by reference would pass even if that call wrote
    // nothing.
    WriteFileBytes(folder_ / L"new\\deeper\\x.bin", {});
    EXPECT_EQ(file_->Write(fresh.get(), reference), S_OK);
    EXPECT_EQ(ReadFileBytes(folder_ / L"new\\deeper\\x.bin"), content);
    EXPECT_TRUE(NothingPublished());
}

// Each case gives an array, the result due and, for the accepted ones, the bytes that both files
// must then hold. The size has to follow from the element count: upper bounds that overflow a
// signed 32-bit number are no reason for a refusal, while a wrong number of dimensions, a count of
// 2^31 or more and missing data are.
TEST_F(BadInput, SafeArraysOfTheWrongFormAreRefusedAndWrappingBoundsAreNot)
{
    // Each pair is the element count, then the lower bound. These arrays are well formed, with 2 *
    // 3 and 2 * 2 * 2 bytes, so their dimensions are the only reason to refuse them.
    SAFEARRAYBOUND two[2] = {{2, 0}, {3, 1}};
    SAFEARRAYBOUND three[3] = {{2, 0}, {2, 0}, {2, 0}};
    const UniqueSafeArray twoDimensions(SafeArrayCreate(VT_UI1, 2, two));
    const UniqueSafeArray threeDimensions(SafeArrayCreate(VT_UI1, 3, three));
    // The arguments are dimensions, element count and lower bound. An upper bound is lower + count
    // - 1 in 32 bits: for countMinusOne 5 + 0xFFFFFFFF - 1 wraps to 3, below the lower bound, and
    // for count2To31WrappedBounds the sum is 0xFFFFFFFE, read as -2. For the empty array at
    // LONG_MIN it wraps the other way, to 0x7FFFFFFF.
    BareDescriptor noDimensions(0, 4, 0);
    BareDescriptor count2To31(1, 0x80000000u, 0);
    BareDescriptor count2To31WrappedBounds(1, 0x80000000u, 0x7FFFFFFF);
    BareDescriptor countMinusOne(1, 0xFFFFFFFFu, 5);
    BareDescriptor noDataBlock(1, 8, 0);
    BareDescriptor emptyAtTheLowestBound(1, 0, LONG_MIN);

    const Bytes three3{7, 8, 9};
    struct Case {
        const char* what;
        SAFEARRAY* array;
        HRESULT result;
        // No value means a refusal, after which the folder must be unchanged. An empty Bytes is a
        // value: the call succeeds and leaves files of no length. In the table below {} and
        // Bytes{} are therefore different expectations.
        std::optional<Bytes> written;
    };
    // Three elements from 0x7FFFFFFF end at 0x80000001, a negative number when signed. Comparing
    // the two bounds would call this array empty or malformed, yet it holds three bytes, and these
    // must arrive.
    ByteArrayVariant wrapping(three3, 0x7FFFFFFF);
    ByteArrayVariant lowest(three3, LONG_MIN);
    ByteArrayVariant highestEmpty({}, 0x7FFFFFFF);
    // The table holds bare pointers; the descriptors and variants declared above own the arrays
    // and must stay alive until the loop ends.
    const Case cases[] = {
        {"no dimensions", noDimensions.array, E_OUTOFMEMORY, {}},
        {"two dimensions", twoDimensions.get(), E_OUTOFMEMORY, {}},
        {"three dimensions", threeDimensions.get(), E_OUTOFMEMORY, {}},
        {"2^31 elements", count2To31.array, E_OUTOFMEMORY, {}},
        {"2^31 elements, bounds that wrap", count2To31WrappedBounds.array, E_OUTOFMEMORY, {}},
        {"2^32 - 1 elements", countMinusOne.array, E_OUTOFMEMORY, {}},
        {"bounds without a data block", noDataBlock.array, E_OUTOFMEMORY, {}},
        {"bounds from the largest value past it", wrapping.value.parray, S_OK, three3},
        {"bounds from the smallest value", lowest.value.parray, S_OK, three3},
        {"no elements at the largest lower bound", highestEmpty.value.parray, S_OK, Bytes{}},
        {"no elements and no data block", emptyAtTheLowestBound.array, S_OK, Bytes{}},
    };
    UniqueBstr keep = MakeBstr(folder_ / L"keep.bin");
    UniqueBstr fresh = MakeBstr(folder_ / L"new\\x.bin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VARIANT direct = Shaped(kByteArray, c.array);
        VARIANT reference = ReferenceTo(&direct);
        for (const VARIANT* data : {&direct, &reference}) {
            const std::set<std::wstring> before = LinesOf(folder_.Snapshot());
            EXPECT_EQ(file_->Write(keep.get(), *data), c.result);
            EXPECT_EQ(file_->Write(fresh.get(), *data), c.result);
            EXPECT_TRUE(NothingPublished());
            if (c.written) {
                EXPECT_EQ(ReadFileBytes(folder_ / L"keep.bin"), *c.written);
                EXPECT_EQ(ReadFileBytes(folder_ / L"new\\x.bin"), *c.written);
                // Puts the folder back for the next pass, which expects the same start. The file
                // has to go before its folder, because RemoveDirectoryW removes only an empty one.
                WriteFileBytes(folder_ / L"keep.bin", {1, 2, 3});
                DeleteFileW((folder_ / L"new\\x.bin").c_str());
                RemoveDirectoryW((folder_ / L"new").c_str());
            } else {
                EXPECT_EQ(LinesOf(folder_.Snapshot()), before);
            }
            // The caller's array is left as it came.
            EXPECT_EQ(c.array->cLocks, 0u);
            // Sets the sentinel again so that the next pass begins from the same state, whatever
            // the checks of this one did with the thread's error object.
            PublishSentinel();
        }
    }
}

// A BSTR carries its length in bytes, and its length in characters is that number halved and
// rounded down. Three bytes look like one whole character, so only the byte length shows the stray
// half. The calls try five texts, eight type values and two names, 80 refusals, with the null-name
// calls not counted.
TEST_F(BadInput, TextsOfAnOddByteLengthAreRefusedBeforeAnythingIsTouched)
{
    ASSERT_EQ(GetACP(), 1252u);
    const std::string bytes(4097, 'q');
    // Three units are six bytes. Taking five leaves two lone surrogates and half of the third, a
    // text wrong in two ways, for which the odd length must decide the answer.
    const std::wstring surrogates = L"\xD800\xD800\xD800";
    UniqueBstr keep = MakeBstr(folder_ / L"keep.bin");
    UniqueBstr fresh = MakeBstr(folder_ / L"new\\x.txt");
    struct Text {
        const char* what;
        UniqueBstr value;
    };
    const Text odd[] = {
        {"3 bytes", MakeBstrBytes(bytes.data(), 3)},
        {"5 bytes", MakeBstrBytes(bytes.data(), 5)},
        {"4097 bytes", MakeBstrBytes(bytes.data(), 4097)},
        {"3 zero bytes", MakeBstrBytes("\0\0\0", 3)},
        {"lone surrogates and half a unit", MakeBstrBytes(surrogates.data(), 5)},
    };
    const std::set<std::wstring> before = LinesOf(folder_.Snapshot());
    int tried = 0;
    for (const Text& text : odd) {
        SCOPED_TRACE(text.what);
        // 0 to 5 are the six encodings; 6 and -1 lie outside them. Both mistakes give
        // E_INVALIDARG, so this loop does not tell which of the two is looked at first.
        for (const int type : {0, 1, 2, 3, 4, 5, 6, -1}) {
            SCOPED_TRACE(type);
            for (BSTR name : {keep.get(), fresh.get()}) {
                EXPECT_EQ(file_->WriteString(name, text.value.get(), static_cast<UTIL_ENCODE_TYPE>(type)),
                          E_INVALIDARG);
                ++tried;
            }
            // The null name wins over the odd text and over an unknown type: its own code,
            // E_POINTER, has to come back even when all three are wrong at once.
            EXPECT_EQ(file_->WriteString(nullptr, text.value.get(), static_cast<UTIL_ENCODE_TYPE>(type)), E_POINTER);
        }
    }
    EXPECT_EQ(LinesOf(folder_.Snapshot()), before);
    EXPECT_TRUE(NothingPublished());
    std::printf("bad input: %d refused WriteString calls with odd texts\n", tried);

    // One byte has no whole code unit: an empty text, the mark only.
    UniqueBstr oneByte = MakeBstrBytes("z", 1);
    for (const UTIL_ENCODE_TYPE type : kAllEncodings) {
        SCOPED_TRACE(type);
        // One byte is an odd length too, but it is accepted. Its length in characters is 0, so the
        // file gets what an empty text would give and the byte 'z' must not show up in it. The
        // first pass also has to replace the 1, 2, 3 from the set-up.
        EXPECT_EQ(file_->WriteString(keep.get(), oneByte.get(), type), S_OK);
        EXPECT_EQ(ReadFileBytes(folder_ / L"keep.bin"), MarkOf(type));
    }
    EXPECT_TRUE(NothingPublished());
}

// A zero unit inside a BSTR is a character like others. Code that looked for a terminator would
// cut these texts short, and "a\0" would lose its last unit.
TEST_F(BadInput, ZeroUnitsAreText)
{
    // The lengths are given because a constructor that takes just the literal would stop at the
    // first zero unit and make the first three texts empty.
    const std::wstring texts[] = {std::wstring(L"\0", 1), std::wstring(L"\0\0\0", 3), std::wstring(L"\0a", 2),
                                  std::wstring(L"a\0", 2), std::wstring(L"\0\u00E9\0", 3)};
    UniqueBstr name = MakeBstr(folder_ / L"z.txt");
    for (const std::wstring& text : texts) {
        SCOPED_TRACE(Narrow(text));
        UniqueBstr value = MakeBstr(text);
        // 1252 and UTF-8 agree on these but for é.
        Bytes ansi, utf8, utf32le, utf32be;
        for (const wchar_t unit : text) {
            // All units here are below 0x100, so the cast loses nothing. For zero, é, zero the
            // results are 00 E9 00 in 1252, 00 C3 A9 00 in UTF-8, and four bytes for each unit in
            // UTF-32, the value first or last.
            ansi.push_back(static_cast<std::uint8_t>(unit));
            if (unit == L'\u00E9') {
                utf8.insert(utf8.end(), {0xC3, 0xA9});
            } else {
                utf8.push_back(static_cast<std::uint8_t>(unit));
            }
            utf32le.insert(utf32le.end(), {static_cast<std::uint8_t>(unit), 0, 0, 0});
            utf32be.insert(utf32be.end(), {0, 0, 0, static_cast<std::uint8_t>(unit)});
        }
        // Indexed below by the encoding's own number, so the order has to be that of the
        // enumeration: code page, UTF-8, UTF-16 little and big, UTF-32 little and big.
        const Bytes expected[] = {ansi, utf8, Utf16(text, false), Utf16(text, true), utf32le, utf32be};
        for (const UTIL_ENCODE_TYPE type : kAllEncodings) {
            SCOPED_TRACE(type);
            ASSERT_EQ(file_->WriteString(name.get(), value.get(), type), S_OK);
            EXPECT_EQ(Hex(ReadFileBytes(folder_ / L"z.txt")), Hex(Concat(MarkOf(type), expected[type])));
        }
    }
    EXPECT_TRUE(NothingPublished());
}

TEST_F(BadInput, EveryKindOfLoneSurrogate)
{
    // The `ansi` column below holds what code page 1252 makes of each text, with '?' as its
    // default character. On another code page those bytes would not be a fair expectation, so the
    // test stops here.
    ASSERT_EQ(GetACP(), 1252u);
    const Bytes kReplaced{0xEF, 0xBF, 0xBD};  // U+FFFD in UTF-8
    struct Case {
        const char* what;
        std::wstring text;
        Bytes utf8;  // after the mark
        Bytes ansi;
    };
    // Some literals are split before the letter A because A is a hexadecimal digit: in one piece
    // the escape would take it in. Whole pairs stay whole in UTF-8: D801 DC00 is U+10400, the
    // bytes F0 90 90 80, and D83D DE00 is U+1F600, F0 9F 98 80. Only the unit without a partner
    // becomes U+FFFD.
    const Case cases[] = {
        {"a high surrogate as the whole text", L"\xD800", kReplaced, {'?'}},
        {"a low surrogate as the whole text", L"\xDFFF", kReplaced, {'?'}},
        {"a high surrogate at the end", L"A\xDBFF", Concat({'A'}, kReplaced), {'A', '?'}},
        {"a high surrogate before a letter", L"\xD800" L"A", Concat(kReplaced, {'A'}), {'?', 'A'}},
        {"a high surrogate before a zero unit", std::wstring(L"\xDBFF\0", 2), Concat(kReplaced, {0}), {'?', 0}},
        {"two high surrogates", L"\xD800\xD800", Concat(kReplaced, kReplaced), {'?', '?'}},
        // A pair is one character, so Windows' code page 1252 gives it one
        // default character; Wine's replaces each unit of the pair.
        {"a high surrogate before a pair", L"\xD800\xD801\xDC00", Concat(kReplaced, {0xF0, 0x90, 0x90, 0x80}),
         WindowsOrWine<Bytes>({'?', '?'}, {'?', '?', '?'})},
        {"a low surrogate at the start", L"\xDC00" L"A", Concat(kReplaced, {'A'}), {'?', 'A'}},
        {"a low surrogate at the end", L"A\xDFFF", Concat({'A'}, kReplaced), {'A', '?'}},
        {"a low surrogate after a pair", L"\xD83D\xDE00\xDC00", Concat({0xF0, 0x9F, 0x98, 0x80}, kReplaced),
         WindowsOrWine<Bytes>({'?', '?'}, {'?', '?', '?'})},
        {"a pair in the wrong order", L"\xDC00\xD800", Concat(kReplaced, kReplaced), {'?', '?'}},
    };
    UniqueBstr name = MakeBstr(folder_ / L"s.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UniqueBstr text = MakeBstr(c.text);
        // UTF-16 passes the units through unchanged, lone or not. The two empty entries are UTF-32
        // and mean that the call has to fail.
        const std::optional<Bytes> expected[] = {c.ansi, c.utf8, Utf16(c.text, false), Utf16(c.text, true), {}, {}};
        for (const UTIL_ENCODE_TYPE type : kAllEncodings) {
            SCOPED_TRACE(type);
            // Known bytes in place before each call serve both outcomes. A refused call must leave
            // all nine, and a shorter result must not keep a tail of them: one surrogate in UTF-16
            // is 4 bytes with its mark.
            WriteFileBytes(folder_ / L"s.txt", Bytes(9, 0x77));
            // Needed for each encoding: the UTF-32 passes leave a real error object behind, which
            // would otherwise still be there when the next case's successes are checked.
            PublishSentinel();
            const HRESULT hr = file_->WriteString(name.get(), text.get(), type);
            if (expected[type]) {
                EXPECT_EQ(hr, S_OK);
                EXPECT_EQ(Hex(ReadFileBytes(folder_ / L"s.txt")), Hex(Concat(MarkOf(type), *expected[type])));
                EXPECT_TRUE(NothingPublished());
            } else {
                // UTF-32 has no form for a lone surrogate: the file is left
                // as it was.
                EXPECT_EQ(hr, kExpectWriteFileFailed.code);
                EXPECT_EQ(ReadFileBytes(folder_ / L"s.txt"), Bytes(9, 0x77));
                EXPECT_TRUE(Published(kExpectWriteFileFailed));
            }
        }
    }
}

// The folders of `name` below `base`, as snapshot lines, and the file itself.
std::set<std::wstring> MadeBelow(const std::wstring& base, const std::wstring& name, bool withFile)
{
    std::set<std::wstring> made;
    // Starts one past the separator that follows `base`, so that one does not count as a folder.
    // For base C:\t and name C:\t\a\b.bin the next back-slash gives \a\, and the file is added as
    // \a\b.bin. Forward slashes are not looked for.
    for (std::size_t at = base.size() + 1; at < name.size(); ++at) {
        if (name[at] == L'\\') made.insert(name.substr(base.size(), at - base.size()) + L"\\");
    }
    if (withFile) made.insert(name.substr(base.size()));
    return made;
}

// Each name goes through Write, WriteString and, where it is not a waiting device, Read. After
// that the test folder must have gained exactly the paths the case lists, which also shows how far
// a refused call got: some failures come after folders were made.
TEST_F(BadInput, FileNamesThatTheFileSystemTakesInUnusualWays)
{
    const std::wstring& base = folder_.Path();
    // With no free drive letter the names built from it would begin with \new, which is a real
    // place on the current drive, and the calls would write outside the test folder.
    ASSERT_FALSE(MissingDrive().empty());
    WriteFileBytes(folder_ / L"plain.bin", {5});
    // 1022 characters is the longest full path that the writing calls take, 1023 the first they
    // refuse. Each name is filled with its own letter so that the three share no folders;
    // otherwise the folders made for `existing1023` would be missing from what the 1022 case is
    // expected to create.
    const std::wstring long1022 = NameOfLength(base + L"\\", 1022, L'a');
    const std::wstring long1023 = NameOfLength(base + L"\\", 1023, L'b');
    // A file of 1023 characters made by other means: Read has no limit of its own.
    const std::wstring existing1023 = NameOfLength(base + L"\\", 1023, L'c');
    CreateFolders(existing1023.substr(0, existing1023.rfind(L'\\')));
    WriteFileBytes(existing1023, {4, 4});

    struct Case {
        const char* what;
        std::wstring name;
        HRESULT write;
        HRESULT writeString;
        // Not read where the name is a device whose Unix side may wait.
        std::optional<HRESULT> read;
        std::set<std::wstring> made;
    };
    // In the table kCreate answers where the name is empty or too long or a folder cannot be made,
    // and kOpen where the folders are there but the file does not open. Read makes no folders, so
    // its failures are all kOpen.
    constexpr HRESULT kCreate = kExpectCreateFailed.code, kOpen = kExpectOpenFileFailed.code;
    // What a case makes stays for the later ones, so a new case needs paths that no earlier case
    // has made, or they will not count as having appeared; hence made and made2. The last name has
    // 15 units, but the platform sees it end at the zero after zero.bin, so neither junk nor a
    // folder for it appears.
    const Case cases[] = {
        {"an empty name", L"", kCreate, kCreate, kOpen, {}},
        {"a full path of 1022 characters", long1022, S_OK, S_OK, S_OK, MadeBelow(base, long1022, true)},
        {"a full path of 1023 characters", long1023, kCreate, kCreate, kOpen, {}},
        {"an existing file of 1023 characters", existing1023, kCreate, kCreate, S_OK, {}},
        {"a name that ends in a back-slash", folder_ / L"made\\dir\\", kOpen, kOpen, kOpen,
         {L"\\made\\", L"\\made\\dir\\"}},
        {"a name that ends in a slash", folder_ / L"made2/dir/", kOpen, kOpen, kOpen,
         {L"\\made2\\", L"\\made2\\dir\\"}},
        {"a plain file as the parent", folder_ / L"plain.bin\\x.bin", kOpen, kOpen, kOpen, {}},
        {"a plain file further up", folder_ / L"plain.bin\\sub\\x.bin", kCreate, kCreate, kOpen, {}},
        {"a missing drive", MissingDrive() + L"\\new\\x.bin", kCreate, kCreate, kOpen, {}},
        {"a missing drive as a device path", L"\\\\?\\" + MissingDrive() + L"\\new\\x.bin", kCreate, kCreate,
         kOpen, {}},
        // Every device name resolves to \\.\NAME: nothing is made, and the
        // device's open decides. Wine's serial and printer devices open as
        // this machine has them.
        {"NUL", L"NUL", S_OK, S_OK, S_OK, {}},
        {"nul.txt", L"nul.txt", S_OK, S_OK, S_OK, {}},
        {"NUL in the folder", folder_ / L"NUL", S_OK, S_OK, S_OK, {}},
        // Windows opens a device name below any folder; Wine's open looks
        // for the folder first.
        {"nul.txt in a missing folder", folder_ / L"missing\\nul.txt", WindowsOrWine(S_OK, kOpen),
         WindowsOrWine(S_OK, kOpen), kOpen, {}},
        {"CON", L"CON", kOpen, kOpen, std::nullopt, {}},
        {"COM1", L"COM1", S_OK, S_OK, std::nullopt, {}},
        {"AUX", L"AUX", S_OK, S_OK, std::nullopt, {}},
        {"LPT1", L"LPT1", kOpen, kOpen, kOpen, {}},
        {"com1.log in the folder", folder_ / L"com1.log", S_OK, S_OK, std::nullopt, {}},
        {"mixed slashes", folder_ / L"m1/m2\\m3/x.bin", S_OK, S_OK, S_OK,
         {L"\\m1\\", L"\\m1\\m2\\", L"\\m1\\m2\\m3\\", L"\\m1\\m2\\m3\\x.bin"}},
        {"a relative name that climbs out of a missing folder", L"sub\\..\\up.bin", S_OK, S_OK, S_OK, {L"\\up.bin"}},
        {"characters beyond the code page", folder_ / L"\u4E2D\u6587\\\U0001F600.bin", S_OK, S_OK, S_OK,
         {L"\\\u4E2D\u6587\\", L"\\\u4E2D\u6587\\\U0001F600.bin"}},
        {"a lone surrogate in the file's name", folder_ / L"ls\\a\xD800.bin", kOpen, kOpen,
         kOpen, {L"\\ls\\"}},
        {"a lone surrogate in a folder's name", folder_ / L"a\xDC00\\b.bin", kCreate, kCreate, kOpen,
         {}},
        {"a wildcard in a folder's name", folder_ / L"w*\\x.bin", kCreate, kCreate, kOpen, {}},
        {"a wildcard in the file's name", folder_ / L"q?.bin", kOpen, kOpen, kOpen, {}},
        {"a trailing dot, which the platform drops", folder_ / L"dot\\x.bin.", S_OK, S_OK, S_OK,
         {L"\\dot\\", L"\\dot\\x.bin"}},
        // The folder is made without its trailing space; the open looks for
        // it with the space.
        {"a folder's name with a trailing space", folder_ / L"sp \\x.bin", kOpen, kOpen,
         kOpen, {L"\\sp\\"}},
        {"a name with a zero unit", std::wstring(L"zero.bin\0junk\\x", 15), S_OK, S_OK, S_OK, {L"\\zero.bin"}},
    };

    // In the test folder, a relative name that made a file shows in the
    // snapshot.
    const CurrentDirectory inTheFolder(base);
    ASSERT_TRUE(inTheFolder.Entered());
    ByteArrayVariant data({1, 2, 3});
    UniqueBstr text = MakeBstr(L"text");
    int tried = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::set<std::wstring> before = LinesOf(folder_.Snapshot());
        UniqueBstr name = MakeBstr(c.name);
        PublishSentinel();
        EXPECT_EQ(file_->Write(name.get(), data.value), c.write);
        EXPECT_TRUE(PublishedFor(c.write));
        // The order matters for Read below: it finds the file that these two calls have made, and
        // for most names there would be nothing to read without them.
        EXPECT_EQ(file_->WriteString(name.get(), text.get(), UTIL_ENCODE_TYPE_UTF16LE), c.writeString);
        EXPECT_TRUE(PublishedFor(c.writeString));
        tried += 2;
        if (c.read) {
            UniqueVariant result;
            // Starts the result as something other than what Read may leave, so that the check on
            // `vt` shows it was really set: to a byte array on success and to VT_EMPTY on failure.
            result->vt = VT_I4;
            EXPECT_EQ(file_->Read(name.get(), result.get()), *c.read);
            EXPECT_TRUE(PublishedFor(*c.read));
            EXPECT_EQ(result->vt, *c.read == S_OK ? VT_ARRAY | VT_UI1 : VT_EMPTY);
            ++tried;
        }
        // Nothing but what the case names appeared, and nothing else changed.
        const std::set<std::wstring> after = LinesOf(folder_.Snapshot());
        std::set<std::wstring> pathsBefore, appeared;
        for (const std::wstring& line : before) pathsBefore.insert(PathOf(line));
        for (const std::wstring& line : after) {
            // New entries are found by path alone. A file whose bytes changed has a new line but
            // an old path, so it does not count as having appeared.
            if (!pathsBefore.count(PathOf(line))) appeared.insert(PathOf(line));
        }
        EXPECT_EQ(appeared, c.made);
        // Here the whole line has to be found again, bytes included, so a file that was changed or
        // removed shows up even though its path was known before.
        for (const std::wstring& line : before) EXPECT_TRUE(after.count(line)) << "changed: " << Narrow(line);
    }
    std::printf("bad input: %zu file names, %d calls\n", std::size(cases), tried);
}

} // namespace
