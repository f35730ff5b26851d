// How each method of the built server opens its file and hands its bytes to
// the system: as the runtime's binary streams open theirs, and the whole
// output (a text behind its mark) in one transfer.
#include "binary_file_instance.h"
#include "file_system_call_log.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using Microsoft::WRL::ComPtr;
using Open = FileSystemCallLog::Open;

// Found by the test framework for its messages.
void PrintTo(const Open& open, std::ostream* out)
{
    *out << std::hex << "{" << std::string(open.path.begin(), open.path.end()) << ", access 0x" << open.access
         << ", sharing 0x" << open.sharing << (open.inheritable ? ", inheritable" : ", not inheritable")
         << ", disposition " << open.disposition << ", flags 0x" << open.flagsAndAttributes << "}";
}

namespace {

// What _wfsopen asks of the system for "wb" denying other writers, and for
// "rb" with no sharing restriction: inheritable handles.
Open OpenedForWriting(const std::wstring& path)
{
    return {path, GENERIC_WRITE, FILE_SHARE_READ, true, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL};
}

Open OpenedForReading(const std::wstring& path)
{
    return {path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL};
}

TEST(FileOpens, EachMethodOpensItsFileOnceAsTheRuntimesStreamsDoAndWritesItsOutputInOneTransfer)
{
    ScratchFolder folder;
    ComPtr<IBinaryFile> file = MakeBinaryFile();
    const std::wstring target = folder / L"out.bin";
    const auto name = MakeBstr(target);
    const auto text = MakeBstr(L"text");
    ByteArrayVariant bytes({1, 2, 3});
    ByteArrayVariant none({});
    VARIANT read{};
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
        Open open;
        std::vector<DWORD> transfers;
    };
    const Case cases[] = {
        {"Write of 3 bytes", [&] { return file->Write(name.get(), bytes.value); }, OpenedForWriting(target), {3}},
        {"Write of no bytes", [&] { return file->Write(name.get(), none.value); }, OpenedForWriting(target), {}},
        {"WriteString, UTF-16LE",
         [&] { return file->WriteString(name.get(), text.get(), UTIL_ENCODE_TYPE_UTF16LE); },
         OpenedForWriting(target), {10}},
        {"WriteString, UTF-8", [&] { return file->WriteString(name.get(), text.get(), UTIL_ENCODE_TYPE_UTF8); },
         OpenedForWriting(target), {7}},
        {"WriteString, the code page",
         [&] { return file->WriteString(name.get(), text.get(), UTIL_ENCODE_TYPE_DEFAULT_LOCALE); }, OpenedForWriting(target),
         {4}},
        {"WriteString of no text, UTF-32BE",
         [&] { return file->WriteString(name.get(), nullptr, UTIL_ENCODE_TYPE_UTF32BE); }, OpenedForWriting(target),
         {4}},
        {"Read", [&] { return file->Read(name.get(), &read); }, OpenedForReading(target), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VariantClear(&read);
        FileSystemCallLog log(ProcessServer().Module());
        ASSERT_TRUE(log.Attached());
        EXPECT_EQ(c.call(), S_OK);
        EXPECT_EQ(log.Opens(), std::vector<Open>{c.open});
        EXPECT_EQ(log.Transfers(), c.transfers);
    }
    VariantClear(&read);
}

} // namespace
