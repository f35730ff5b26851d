// Every way a method can fail, repeated: none may keep a handle of the file
// it opened, or of anything else. The process's handles are counted through
// the system's list, which Wine keeps complete.
#include "expected_failures.h"
#include "own_server_test.h"
#include "process_counters.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <functional>

using brindlemoss::UniqueBstr;
using brindlemoss::UniqueVariant;

namespace {

// Runs a table of failing calls against one object and checks that repeating each failure leaves
// the process's handle counts unchanged. The fixture's three helpers turn a path into a temporary
// BSTR that lives until the call returns. The test first builds the inputs that the table's
// lambdas capture by reference. Each row that is not skipped is then called once unmeasured, the
// counts are taken, and ten more calls must leave them equal. Last, two of the files are opened
// without sharing.
class HandleLeaks : public OwnServerTest {
protected:
    HRESULT Read(const std::wstring& name)
    {
        UniqueVariant result;
        return file_->Read(MakeBstr(name).get(), result.get());
    }
    HRESULT Write(const std::wstring& name, VARIANT data) { return file_->Write(MakeBstr(name).get(), data); }
    HRESULT WriteString(const std::wstring& name, BSTR text, UTIL_ENCODE_TYPE type)
    {
        return file_->WriteString(MakeBstr(name).get(), text, type);
    }
};

TEST_F(HandleLeaks, EveryFailurePathOfEveryMethodClosesWhatItOpened)
{
    const std::wstring full = UnixFixture("full.bin");
    const std::wstring shortRead = UnixFixture("short-read.bin");
    const std::wstring plainFile = folder_ / L"plain.bin";
    WriteFileBytes(plainFile, {1});
    CreateFolders(folder_ / L"folder");
    ByteArrayVariant bytes({1, 2, 3});
    UniqueVariant twoDimensions;
    {
        SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
        twoDimensions->vt = VT_ARRAY | VT_UI1;
        twoDimensions->parray = SafeArrayCreate(VT_UI1, 2, bounds);
    }
    UniqueVariant text;
    text->vt = VT_BSTR;
    text->bstrVal = SysAllocString(L"text");
    const UniqueBstr words = MakeBstr(L"text");
    const wchar_t loneSurrogate[] = {L'a', 0xD800, L'b', 0};
    const UniqueBstr lone = MakeBstr(loneSurrogate);
    const UniqueBstr odd = MakeBstrBytes("abc", 3);

    struct Case {
        const char* what;
        std::function<HRESULT()> call;
        HRESULT result;
        bool writesToTheFullDisk = false;
    };
    const Case cases[] = {
        {"Read of a missing file", [&] { return Read(folder_ / L"missing.bin"); }, kExpectOpenFileFailed.code},
        {"Read of a folder", [&] { return Read(folder_ / L"folder"); }, kExpectOpenFileFailed.code},
        {"Read of a file shorter than its size", [&] { return Read(shortRead); }, kExpectReadFileFailed.code},
        {"Read of a file of 2 GiB", [&] { return Read(UnixFixture("2GiB.bin")); }, E_OUTOFMEMORY},
        {"Read without a name", [&] { UniqueVariant r; return file_->Read(nullptr, r.get()); }, E_POINTER},
        {"Read without a result", [&] { return file_->Read(MakeBstr(plainFile).get(), nullptr); }, E_POINTER},
        {"Write to a full disk", [&] { return Write(full, bytes.value); }, kExpectWriteFileFailed.code, true},
        {"Write into a folder", [&] { return Write(folder_ / L"folder", bytes.value); }, kExpectOpenFileFailed.code},
        {"Write below a plain file", [&] { return Write(plainFile + L"\\sub\\x.bin", bytes.value); },
         kExpectCreateFailed.code},
        {"Write of a string", [&] { return Write(folder_ / L"w.bin", *text.get()); }, E_INVALIDARG},
        {"Write of two dimensions", [&] { return Write(folder_ / L"w.bin", *twoDimensions.get()); }, E_OUTOFMEMORY},
        {"WriteString's mark to a full disk", [&] { return WriteString(full, words.get(), UTIL_ENCODE_TYPE_UTF8); },
         kExpectWriteFileFailed.code, true},
        {"WriteString's text to a full disk",
         [&] { return WriteString(full, words.get(), UTIL_ENCODE_TYPE_DEFAULT_LOCALE); }, kExpectWriteFileFailed.code,
         true},
        {"WriteString of a lone surrogate in UTF-32",
         [&] { return WriteString(folder_ / L"s.txt", lone.get(), UTIL_ENCODE_TYPE_UTF32LE); },
         kExpectWriteFileFailed.code},
        {"WriteString into a folder",
         [&] { return WriteString(folder_ / L"folder", words.get(), UTIL_ENCODE_TYPE_UTF16LE); },
         kExpectOpenFileFailed.code},
        {"WriteString below a plain file",
         [&] { return WriteString(plainFile + L"\\x.txt\\y", words.get(), UTIL_ENCODE_TYPE_UTF16LE); },
         kExpectCreateFailed.code},
        {"WriteString of type 6", [&] { return WriteString(folder_ / L"t.txt", words.get(),
                                                           static_cast<UTIL_ENCODE_TYPE>(6)); }, E_INVALIDARG},
        {"WriteString of an odd byte length",
         [&] { return WriteString(folder_ / L"t.txt", odd.get(), UTIL_ENCODE_TYPE_UTF16LE); }, E_INVALIDARG},
    };
    constexpr int kRepeats = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.result == kExpectReadFileFailed.code && !FileExists(shortRead)) continue; // not staged here
        if (c.writesToTheFullDisk && UnstagedFixture(full)) continue;
        // The first call may make what the platform keeps for good.
        ASSERT_EQ(c.call(), c.result);
        const std::map<int, DWORD> before = HandleCountsByKind();
        for (int i = 0; i < kRepeats; ++i) ASSERT_EQ(c.call(), c.result);
        EXPECT_EQ(HandleCountsByKind(), before) << "after " << kRepeats << " more calls";
    }
    // The file that the failed calls opened can be had alone and removed;
    // a text that cannot be encoded made no file at all.
    const brindlemoss::UniqueFileHandle alone(
        CreateFileW(plainFile.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(static_cast<bool>(alone)) << GetLastError();
    EXPECT_FALSE(FileExists(folder_ / L"s.txt"));
}

} // namespace
