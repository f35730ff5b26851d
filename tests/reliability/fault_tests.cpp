// Faults injected from outside: a full disk, a file that shrinks under a
// read, a folder replaced by a file, a file held by another opener, the type
// library unregistered while the server runs, a registration that fails part
// way, and the library loaded and unloaded hundreds of times. Each gives its documented result and loses
// nothing beyond it: the object and the process go on working.
#include "error_objects.h"
#include "expected_registry.h"
#include "expected_failures.h"
#include "late_bound_caller.h"
#include "own_server_test.h"
#include "process_counters.h"
#include "registered_type_library.h"
#include "registry_scratch.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

using brindlemoss::UniqueBstr;
using brindlemoss::UniqueFileHandle;
using brindlemoss::UniqueHandle;
using brindlemoss::UniqueVariant;
using Microsoft::WRL::ComPtr;

namespace {

// Each fault is met this many times in a row, to show that its result and
// its report hold every time (what a failed call leaves open is counted in
// handle_leak_tests.cpp).
constexpr int kFaultRounds = 512;

// Calls Read and returns its code. The caller's bytes are filled on S_OK alone and stay as they
// were after any other code, S_FALSE included.
HRESULT ReadInto(IBinaryFile* file, const std::wstring& name, Bytes* bytes = nullptr)
{
    UniqueBstr bstr = MakeBstr(name);
    UniqueVariant result;
    // Starts as VT_I4 rather than empty, so the VT_EMPTY check after a failed call shows that Read
    // itself reset the result. With a fresh variant the check would pass even if Read never
    // touched it.
    result->vt = VT_I4;
    const HRESULT hr = file->Read(bstr.get(), result.get());
    if (hr != S_OK) {
        EXPECT_EQ(result->vt, VT_EMPTY);
        return hr;
    }
    if (bytes) *bytes = BytesOf(*result.get());
    return hr;
}

// The helpers return the raw code and assert nothing about it, because a refusal is the expected
// outcome in much of these tests.
class Faults : public OwnServerTest {
protected:
    HRESULT Write(const std::wstring& name, const Bytes& bytes)
    {
        ByteArrayVariant data(bytes);
        // The temporary string lives until the end of the full expression, so it outlasts the
        // call.
        return file_->Write(MakeBstr(name).get(), data.value);
    }
    // The encoding comes in as an int and is cast here, so a case can give a plain number as well
    // as a named value.
    HRESULT WriteString(const std::wstring& name, const std::wstring& text, int type)
    {
        return file_->WriteString(MakeBstr(name).get(), MakeBstr(text).get(), static_cast<UTIL_ENCODE_TYPE>(type));
    }
    // The object still reads and writes ordinary files.
    void ExpectStillWorking()
    {
        const Bytes bytes{0x42, 0x43};
        // The folder "after" is not made by the tests, so S_OK here also shows that Write still
        // creates missing folders.
        EXPECT_EQ(Write(folder_ / L"after\\ok.bin", bytes), S_OK);
        Bytes back;
        EXPECT_EQ(ReadInto(file_.Get(), folder_ / L"after\\ok.bin", &back), S_OK);
        EXPECT_EQ(back, bytes);
    }
};

TEST_F(Faults, AFullDiskFailsEachWriteAndNothingElse)
{
    const std::wstring full = UnixFixture("full.bin");
    if (UnstagedFixture(full)) GTEST_SKIP() << "no full disk is staged on this host";
    // A control file on the ordinary disk: written before the failures and compared after them, to
    // show that they touched nothing else.
    const Bytes kept{9, 8, 7};
    ASSERT_EQ(Write(folder_ / L"kept.bin", kept), S_OK);
    constexpr HRESULT kFull = kExpectWriteFileFailed.code;
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
        HRESULT result;
    };
    // What decides each result is whether even one byte has to reach the disk. No bytes, or an
    // empty text without a mark, need no write and give S_OK. An empty text in UTF-16 still has
    // its mark to write, so it fails like the others. The lambdas capture by reference and run
    // only inside this test, while "full" is alive.
    const Case cases[] = {
        {"1 MiB", [&] { return Write(full, Bytes(1 << 20, 0x11)); }, kFull},
        {"3 bytes", [&] { return Write(full, {1, 2, 3}); }, kFull},
        {"no bytes: nothing to write", [&] { return Write(full, {}); }, S_OK},
        {"a text without a mark", [&] { return WriteString(full, L"text", UTIL_ENCODE_TYPE_DEFAULT_LOCALE); }, kFull},
        {"an empty text without a mark", [&] { return WriteString(full, L"", UTIL_ENCODE_TYPE_DEFAULT_LOCALE); }, S_OK},
        {"the UTF-8 mark", [&] { return WriteString(full, L"text", UTIL_ENCODE_TYPE_UTF8); }, kFull},
        {"the UTF-16 mark", [&] { return WriteString(full, L"", UTIL_ENCODE_TYPE_UTF16BE); }, kFull},
        {"the UTF-32 mark", [&] { return WriteString(full, L"text", UTIL_ENCODE_TYPE_UTF32LE); }, kFull},
    };
    const int rounds = kFaultRounds;
    int calls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int wrong = 0;
        for (int round = 0; round < rounds; ++round) {
            // Renewed before every call, so that the report left by the round before cannot pass
            // for this one's.
            PublishSentinel();
            const HRESULT hr = c.call();
            // A round counts once, whether the report, the code or both are wrong. Counting
            // instead of asserting gives one message per case rather than up to 512. The eight
            // cases make 8 * 512 = 4096 calls.
            if (!PublishedFor(c.result) || hr != c.result) ++wrong;
            ++calls;
        }
        EXPECT_EQ(wrong, 0) << "of " << rounds;
    }
    std::printf("faults: %d writes to a full disk\n", calls);
    EXPECT_EQ(ReadFileBytes(folder_ / L"kept.bin"), kept);
    ExpectStillWorking();
}

TEST_F(Faults, AFileShorterThanItsSizeFailsTheReadEveryTime)
{
    const std::wstring shortRead = UnixFixture("short-read.bin");
    if (UnstagedFixture(shortRead)) GTEST_SKIP() << "no file that reads short is staged on this host";
    // A host without the fixture has skipped by now. A staged path with no file behind it must
    // stop here, or the rounds below would test a missing file instead of a short one.
    ASSERT_TRUE(FileExists(shortRead)) << "the fixture was not staged";
    const int rounds = kFaultRounds;
    int wrong = 0;
    for (int round = 0; round < rounds; ++round) {
        PublishSentinel();
        // ReadInto also checks that the result is empty after the failure, so each round shows
        // that the bytes read before the end are not handed out.
        const HRESULT hr = ReadInto(file_.Get(), shortRead);
        if (!Published(kExpectReadFileFailed) || hr != kExpectReadFileFailed.code) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "of " << rounds;
    ExpectStillWorking();
}

// Reader and writer are not synchronized, so no single read has a fixed outcome. The test accepts
// S_OK with whatever part was there, or the documented read failure, and checks that every read
// gave one of the two.
TEST_F(Faults, AFileThatShrinksAndGrowsWhileItIsRead)
{
    constexpr DWORD kSize = 256 * 1024;
    constexpr int kReads = 3000;
    const std::wstring name = folder_ / L"changing.bin";
    // The file must exist before the writer starts, because the writer opens it with
    // OPEN_EXISTING.
    WriteFileBytes(name, Bytes(kSize, 0x5A));
    std::atomic<bool> stop{false};
    std::atomic<int> rewrites{0};
    // Another writer truncates the file and writes it again, over and over.
    std::thread writer([&] {
        // Shares everything, so that this handle does not make the reads fail at opening: such a
        // result would be neither of the two that are accepted below.
        const UniqueFileHandle handle(CreateFileW(name.c_str(), GENERIC_WRITE,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                  OPEN_EXISTING, 0, nullptr));
        if (!handle) return;
        // Eight chunks of 32768 bytes make up the 262144. The file therefore grows in steps after
        // each cut, and a read can meet it empty, partly written or whole.
        const Bytes chunk(kSize / 8, 0x5A);
        while (!stop.load()) {
            // SetEndOfFile cuts at the current position. Without this move to the start, the file
            // would keep its full length after the first pass and never shrink.
            SetFilePointer(handle.get(), 0, nullptr, FILE_BEGIN);
            SetEndOfFile(handle.get());
            for (int i = 0; i < 8; ++i) {
                DWORD written = 0;
                WriteFile(handle.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr);
            }
            ++rewrites;
        }
    });
    std::map<HRESULT, int> results;
    int wrongBytes = 0, wrongReports = 0;
    for (int i = 0; i < kReads; ++i) {
        PublishSentinel();
        Bytes bytes;
        const HRESULT hr = ReadInto(file_.Get(), name, &bytes);
        ++results[hr];
        // A partial read is right as long as every byte is 0x5A and there are no more than kSize
        // of them. An empty one passes too: zero matches equal a size of zero.
        if (hr == S_OK && (bytes.size() > kSize || std::count(bytes.begin(), bytes.end(), 0x5A) != long(bytes.size()))) {
            ++wrongBytes;
        }
        // Reports are judged for the two accepted codes alone; any other code already breaks the
        // total checked after the loop.
        if ((hr == S_OK || hr == kExpectReadFileFailed.code) && !PublishedFor(hr)) ++wrongReports;
    }
    // The writer uses locals of this function by reference, so it has to be joined before they go,
    // and before its count is read.
    stop = true;
    writer.join();
    std::printf("faults: %d reads during %d rewrites: %d whole or partial, %d shrank under the read\n", kReads,
                rewrites.load(), results[S_OK], results[kExpectReadFileFailed.code]);
    // A code that never came back has no entry in the map; the lookup adds it as 0, so the sum
    // still holds.
    EXPECT_EQ(results[S_OK] + results[kExpectReadFileFailed.code], kReads) << "other results came back";
    EXPECT_EQ(wrongBytes, 0);
    EXPECT_EQ(wrongReports, 0);
    ExpectStillWorking();
}

TEST_F(Faults, AFolderReplacedByAFileBetweenCalls)
{
    const std::wstring folder = folder_ / L"place";
    const Bytes bytes{1, 2, 3};
    ASSERT_EQ(Write(folder + L"\\sub\\x.bin", bytes), S_OK);

    DeleteFileW((folder + L"\\sub\\x.bin").c_str());
    RemoveDirectoryW((folder + L"\\sub").c_str());
    // RemoveDirectoryW removes only an empty folder, hence the order from the inside out.
    // Asserting this last step is enough, since it fails if either step before it did.
    ASSERT_TRUE(RemoveDirectoryW(folder.c_str()));
    WriteFileBytes(folder, {0xEE});
    struct Case {
        const char* what;
        std::function<HRESULT()> call;
        const ExpectedFailure& failure;
    };
    // The depth of the path decides the failure of a write. With "place" a file, "place\sub" would
    // have to be created and cannot be, so the create failure comes back. For "place\x.bin" there
    // is no folder left to make, and opening fails instead. Read reports the open failure even for
    // the deeper path.
    const Case cases[] = {
        {"Write below it", [&] { return Write(folder + L"\\sub\\x.bin", bytes); }, kExpectCreateFailed},
        {"Write into it", [&] { return Write(folder + L"\\x.bin", bytes); }, kExpectOpenFileFailed},
        {"WriteString below it", [&] { return WriteString(folder + L"\\sub\\x.txt", L"t", 1); }, kExpectCreateFailed},
        {"Read from it", [&] { return ReadInto(file_.Get(), folder + L"\\sub\\x.bin"); }, kExpectOpenFileFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PublishSentinel();
        EXPECT_EQ(c.call(), c.failure.code);
        EXPECT_TRUE(Published(c.failure));
    }
    // The file in the way must survive: a refused write may not replace or empty it.
    EXPECT_EQ(ReadFileBytes(folder), Bytes{0xEE});

    // And back: a folder again, and the same calls succeed.
    ASSERT_TRUE(DeleteFileW(folder.c_str()));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // Only "place" was made again, so this call has to create "sub" itself.
    EXPECT_EQ(Write(folder + L"\\sub\\x.bin", bytes), S_OK);
    EXPECT_EQ(ReadFileBytes(folder + L"\\sub\\x.bin"), bytes);
}

TEST_F(Faults, AFolderThatTurnsIntoAFileAndBackWhileWritersRun)
{
    constexpr int kWrites = 1500;
    const std::wstring place = folder_ / L"flip";
    std::atomic<bool> stop{false};
    std::atomic<int> flips{0};
    std::thread flipper([&] {
        while (!stop.load()) {
            // Each pass looks at what is there now instead of alternating blindly, because Write
            // creates missing folders and may have made "flip" itself between two steps.
            if (DirectoryExists(place)) {
                // Moved away whole, whatever the writer has put in it.
                const std::wstring gone = place + L".gone" + std::to_wstring(flips.load());
                // A refused move is tried again without counting a flip. The count rises after
                // each successful move, so the next name differs and never meets an earlier moved
                // folder.
                if (!MoveFileW(place.c_str(), gone.c_str())) continue;
                // The handle closes at the end of this branch, so the next pass can delete the
                // file. CREATE_NEW leaves alone anything that took the name in the meantime.
                const UniqueFileHandle file(
                    CreateFileW(place.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
            } else {
                DeleteFileW(place.c_str());
                CreateDirectoryW(place.c_str(), nullptr);
            }
            ++flips;
        }
    });
    const Bytes bytes{4, 5, 6};
    std::map<HRESULT, int> results;
    int wrongReports = 0;
    for (int i = 0; i < kWrites; ++i) {
        PublishSentinel();
        // Odd rounds write one folder deeper than even ones, 750 each, so that both the create
        // failure and the open failure can occur.
        const HRESULT hr = Write(place + (i % 2 ? L"\\sub\\x.bin" : L"\\x.bin"), bytes);
        ++results[hr];
        const bool expected = hr == S_OK || hr == kExpectCreateFailed.code || hr == kExpectOpenFileFailed.code;
        if (expected && !PublishedFor(hr)) ++wrongReports;
    }
    stop = true;
    flipper.join();
    std::printf("faults: %d writes during %d flips: %d written, %d folder not made, %d file not opened\n", kWrites,
                flips.load(), results[S_OK], results[kExpectCreateFailed.code], results[kExpectOpenFileFailed.code]);
    EXPECT_EQ(results[S_OK] + results[kExpectCreateFailed.code] + results[kExpectOpenFileFailed.code], kWrites)
        << "other results came back";
    EXPECT_EQ(wrongReports, 0);
    ExpectStillWorking();
}

TEST_F(Faults, FilesThatAnotherOpenerHolds)
{
    const std::wstring name = folder_ / L"held.bin";
    const Bytes content{3, 1, 4, 1, 5};
    struct Case {
        const char* what;
        DWORD access;
        DWORD sharing;
        HRESULT read;
        HRESULT write;
    };
    // Read opens with no restriction of its own: it is refused only by what
    // the other opener refuses. The writes refuse other writers, so they
    // cannot open a file that another holds for writing, whatever it
    // shares. (A read-only attribute cannot be staged: it does not stop
    // root under Wine.)
    constexpr HRESULT kOpen = kExpectOpenFileFailed.code;
    // Windows checks sharing both ways: the new opener's access against the holder's sharing, and
    // the holder's access against the new opener's sharing. In the fourth row Read fails the first
    // check, as reading is not shared. Write passes that one but fails the second, as it does not
    // accept a holder that writes.
    const Case cases[] = {
        {"held for reading, shared with nobody", GENERIC_READ, 0, kOpen, kOpen},
        {"held for reading, shared for reading", GENERIC_READ, FILE_SHARE_READ, S_OK, kOpen},
        {"held for reading, shared for both", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, S_OK, S_OK},
        {"held for writing, shared for writing", GENERIC_WRITE, FILE_SHARE_WRITE, kOpen, kOpen},
        {"held for both, shared for both", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, S_OK,
         kOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, since a case that allows the writes changes the file. It
        // comes before the holder opens, which may share with nobody.
        WriteFileBytes(name, content);
        UniqueFileHandle held(CreateFileW(name.c_str(), c.access, c.sharing, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        PublishSentinel();
        Bytes bytes;
        EXPECT_EQ(ReadInto(file_.Get(), name, &bytes), c.read);
        EXPECT_TRUE(PublishedFor(c.read));
        if (c.read == S_OK) {
            EXPECT_EQ(bytes, content);
        }
        EXPECT_EQ(Write(name, {9, 9}), c.write);
        EXPECT_TRUE(PublishedFor(c.write));
        EXPECT_EQ(WriteString(name, L"t", UTIL_ENCODE_TYPE_UTF8), c.write);
        // The holder must let go before the file is read back, or a case that shares with nobody
        // would block the check itself.
        held.reset();
        // A refused write leaves the file as it was.
        if (c.write != S_OK) {
            EXPECT_EQ(ReadFileBytes(name), content);
        }
    }
    ExpectStillWorking();
}

// Runs the separate client program and gives its output.
std::string RunClient(const std::wstring& lateFile, const std::wstring& earlyFile, DWORD* exitCode)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    UniqueHandle readEnd, writeEnd;
    if (!CreatePipe(readEnd.put(), writeEnd.put(), &inherit, 0)) return "no pipe";
    // Both ends were created inheritable; this keeps the read end in this process, so that only
    // the write end reaches the child.
    SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
    // Each path is quoted, so a space in it does not split the argument.
    std::wstring command = L"\"" + LateBoundClientPath() + L"\" \"" + BuiltDllPath() + L"\" \"" +
                           lateFile + L"\" \"" + earlyFile + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd.get();
    startup.hStdError = writeEnd.get();
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION started{};
    // CreateProcessW may write to the command line, so it gets the string's own buffer.
    // Inheritance must be TRUE for the child to receive the pipe handles named in startup.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
        return "not started";
    }
    const UniqueHandle process(started.hProcess), thread(started.hThread);
    // The child holds the only other write end: reading ends when it does.
    writeEnd.reset();
    std::string output;
    char chunk[256];
    DWORD got = 0;
    // The output is drained before the wait: a child that fills the pipe blocks until someone
    // reads, and waiting first would leave both stuck until the timeout.
    while (ReadFile(readEnd.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) {
        for (DWORD i = 0; i < got; ++i) {
            if (chunk[i] != '\r') output += chunk[i];  // its standard output is a text stream
        }
    }
    // The pipe can close a little before the process has ended, and its exit code is final only
    // after that.
    WaitForSingleObject(process.get(), 60000);
    GetExitCodeProcess(process.get(), exitCode);
    return output;
}

// Builds the line expected from the client: eight upper-case hex digits per code, a space between
// codes and a newline at the end. Codes({S_OK, S_OK}) gives "00000000 00000000" and the newline.
std::string Codes(std::initializer_list<HRESULT> codes)
{
    std::string text;
    for (const HRESULT code : codes) {
        char part[16];
        std::snprintf(part, sizeof part, "%08lX", static_cast<unsigned long>(code));
        text += (text.empty() ? "" : " ") + std::string(part);
    }
    return text + "\n";
}

TEST(TypeLibraryFaults, UnregisteredWhileTheServerRuns)
{
    ASSERT_EQ(RegisterBuiltTypeLibrary(), S_OK);
    // Whatever happens below, the next tests find it registered.
    struct Reregister {
        ~Reregister() { RegisterBuiltTypeLibrary(); }
    } reregister;
    ScratchFolder folder;
    UniqueBstr name = MakeBstr(folder / L"late.txt");
    UniqueBstr text = MakeBstr(L"x");
    auto lateWrite = [&](const ComPtr<IDispatch>& dispatch) {
        LateBoundCaller late(dispatch);
        return late.Call(L"WriteString", {BstrArgument(name.get()), BstrArgument(text.get())});
    };

    auto server = std::make_unique<LoadedServer>();
    ASSERT_TRUE(server->Loaded());
    ComPtr<IDispatch> first = server->New<IDispatch>();
    // This call must come before the library is unregistered: it makes the server load the type
    // information that the later calls rely on.
    ASSERT_EQ(lateWrite(first), S_OK);

    ASSERT_EQ(UnregisterBuiltTypeLibrary(), S_OK);
    ComPtr<ITypeLib> none;
    // The failure code is taken from the platform here and used below as the expected result, for
    // the child process and for the reloaded server.
    const HRESULT notRegistered = LoadRegTypeLib(LIBID_BrindlemossLib, 1, 0, 0, &none);
    ASSERT_TRUE(FAILED(notRegistered));

    // The kept type information serves old and new objects of this process.
    EXPECT_EQ(lateWrite(first), S_OK);
    ComPtr<IDispatch> second = server->New<IDispatch>();
    EXPECT_EQ(lateWrite(second), S_OK);
    ComPtr<ITypeInfo> info1, info2;
    EXPECT_EQ(first->GetTypeInfo(0, 0, &info1), S_OK);
    EXPECT_EQ(second->GetTypeInfo(0, 0, &info2), S_OK);
    // One pointer for both objects: the type information is shared within the server, not loaded
    // per object.
    EXPECT_EQ(info1.Get(), info2.Get());
    info1.Reset();
    info2.Reset();

    // A new process finds no type library: its late-bound calls fail with
    // the platform's code, its early-bound calls work, and it unloads.
    DWORD exitCode = 99;
    const std::string output = RunClient(folder / L"child-late.txt", folder / L"child-early.txt", &exitCode);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(output, Codes({notRegistered, notRegistered, S_OK, S_OK}));
    EXPECT_FALSE(FileExists(folder / L"child-late.txt"));
    // The UTF-16 little-endian mark and five characters of two bytes each, 12 bytes in all.
    EXPECT_EQ(ReadFileBytes(folder / L"child-early.txt"), (Bytes{0xFF, 0xFE, 'e', 0, 'a', 0, 'r', 0, 'l', 0, 'y', 0}));

    // Unloading releases the kept copy: a new load of the library is like a
    // new process.
    first.Reset();
    second.Reset();
    EXPECT_EQ(server->CanUnloadNow(), S_OK);
    // Emptied before the next line on purpose. A plain assignment would build the new LoadedServer
    // while the old one still held the library, so the library would never leave the process and
    // would keep its type information.
    server.reset();
    server = std::make_unique<LoadedServer>();
    ComPtr<IDispatch> third = server->New<IDispatch>();
    EXPECT_EQ(lateWrite(third), notRegistered);
    ComPtr<IBinaryFile> early;
    // The same object that has just refused the late-bound call serves the early-bound one, so
    // only the late-bound path needs the registration.
    ASSERT_EQ(third.As(&early), S_OK);
    EXPECT_EQ(early->WriteString(name.get(), text.get(), UTIL_ENCODE_TYPE_UTF16LE), S_OK);

    // Registered again, a second child is served late-bound too.
    ASSERT_EQ(RegisterBuiltTypeLibrary(), S_OK);
    EXPECT_EQ(RunClient(folder / L"child-late.txt", folder / L"child-early.txt", &exitCode),
              Codes({S_OK, S_OK, S_OK, S_OK}));
    // The UTF-8 mark followed by the four letters, 7 bytes.
    EXPECT_EQ(ReadFileBytes(folder / L"child-late.txt"), (Bytes{0xEF, 0xBB, 0xBF, 'l', 'a', 't', 'e'}));
}

TEST(RegistrationFaults, AFailurePartWayLeavesTheServerWorkingAndARetryComplete)
{
    ScratchClassesRoot root;
    LoadedServer server;
    ASSERT_TRUE(server.Loaded());
    // The obstacle: the registry refuses a lasting key under a volatile one. Registration gets
    // through its AppID entries and then fails at its first key below CLSID.
    root.CreateKey(L"CLSID", REG_OPTION_VOLATILE);
    const HRESULT refused = HRESULT_FROM_WIN32(ERROR_CHILD_MUST_BE_VOLATILE);
    // What a failed attempt leaves behind: the AppID entries already written and the bare CLSID
    // key made by the test. Nothing is rolled back.
    const RegistryTree partial = Merged(AppIdEntries(), {L"CLSID"});
    ASSERT_EQ(server.Register(), refused);
    ASSERT_EQ(root.Tree(), partial);

    constexpr int kAttempts = 100;
    // Taken after the first failed attempt, so that anything opened once and kept is already in
    // the figure.
    const DWORD handles = HandleCount();
    const LCID locale = GetThreadLocale();
    int wrong = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Each attempt must give the same code, add nothing to the tree and leave the thread's
        // locale as it found it.
        if (server.Register() != refused || root.Tree() != partial || GetThreadLocale() != locale) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "of " << kAttempts;
    // No key or other handle is left open by a failed attempt.
    EXPECT_EQ(HandleCount(), handles);
    std::printf("faults: %d registrations failed part way, %lu handles before and %lu after\n", kAttempts + 1,
                static_cast<unsigned long>(handles), static_cast<unsigned long>(HandleCount()));

    // The server in the process is not disturbed.
    ScratchFolder folder;
    ComPtr<IBinaryFile> file = server.New<IBinaryFile>();
    ASSERT_TRUE(file);
    ByteArrayVariant data({1});
    EXPECT_EQ(file->Write(MakeBstr(folder / L"x.bin").get(), data.value), S_OK);
    file.Reset();

    // Once the obstacle is gone, a retry writes everything.
    root.Clear();
    ASSERT_EQ(server.Register(), S_OK);
    EXPECT_EQ(WithoutTypeLibraryEntries(root.Tree()), ServerEntries(BuiltDllPath()));
    EXPECT_EQ(server.Unregister(), S_OK);
    EXPECT_EQ(server.CanUnloadNow(), S_OK);
}

TEST(ServerFaults, HundredsOfLoadAndUnloadCyclesWithCallsBetween)
{
    ASSERT_EQ(RegisterBuiltTypeLibrary(), S_OK);
    ScratchFolder folder;
    constexpr int kCycles = 300;
    constexpr int kWarmUp = 30;
    // The lowest figure of a window of cycles, so that memory that the
    // platform commits for a moment (a heap that grows and shrinks) does not
    // count: a leak raises every figure of the later window.
    constexpr int kWindow = 20;
    std::vector<SIZE_T> memory;
    DWORD warmHandles = 0;
    int wrong = 0;
    int calls = 0;
    UniqueBstr data = MakeBstr(folder / L"cycle\\data.bin");
    UniqueBstr text = MakeBstr(folder / L"cycle\\text.txt");
    UniqueBstr missing = MakeBstr(folder / L"missing.bin");
    // Every check is counted, but only the first five failures are reported, so that a fault
    // repeated in 300 cycles does not flood the output.
    auto check = [&](bool right, const char* what) {
        ++calls;
        if (!right && wrong++ < 5) ADD_FAILURE() << what;
    };
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        // Figures start after 30 full cycles, when what the process sets up once is in place.
        // Cycles 30 to 299 give 270 memory samples, and one more follows the loop.
        if (cycle == kWarmUp) warmHandles = HandleCount();
        if (cycle >= kWarmUp) memory.push_back(PrivateBytes());
        {
            // The inner block ends the server's life, and with it the load of the library, before
            // the checks on unloading below.
            LoadedServer server;
            ASSERT_TRUE(server.Loaded()) << "cycle " << cycle;
            ComPtr<IBinaryFile> file = server.New<IBinaryFile>();
            ASSERT_TRUE(file) << "cycle " << cycle;
            // Between 100 and 149 bytes, with a value that wraps at 256: cycle 257 writes 107
            // bytes of 1. Size and value change from one cycle to the next, so a file left by the
            // cycle before cannot pass for this one's.
            const Bytes bytes(100 + cycle % 50, static_cast<std::uint8_t>(cycle));
            ByteArrayVariant array(bytes);
            check(file->Write(data.get(), array.value) == S_OK, "Write");
            Bytes back;
            check(ReadInto(file.Get(), folder / L"cycle\\data.bin", &back) == S_OK && back == bytes, "Read");
            UniqueBstr words = MakeBstr(L"cycle " + std::to_wstring(cycle));
            // The remainder runs through 0 to 5, so each of the six encodings is used 50 times.
            check(file->WriteString(text.get(), words.get(), static_cast<UTIL_ENCODE_TYPE>(cycle % 6)) == S_OK,
                  "WriteString");
            {
                ComPtr<IDispatch> dispatch;
                file.As(&dispatch);
                LateBoundCaller late(dispatch);
                UniqueVariant result;
                check(late.Call(L"Read", {BstrArgument(data.get())}, result.get()) == S_OK &&
                          BytesOf(*result.get()) == bytes,
                      "late-bound Read");
            }
            UniqueVariant failed;
            // This failure has to be the last one in the cycle: its error object is the one looked
            // for after unloading.
            check(file->Read(missing.get(), failed.get()) == kExpectOpenFileFailed.code, "Read of a missing file");
            file.Reset();
            check(server.CanUnloadNow() == S_OK, "DllCanUnloadNow");
        }
        // GetModuleHandleW takes no reference, so asking does not keep the library loaded; null
        // means it has left the process.
        check(GetModuleHandleW(BuiltDllPath().c_str()) == nullptr, "unloaded");
        // The error object outlives the library that published it.
        check(static_cast<bool>(Published(kExpectOpenFileFailed)), "the error object after unloading");
    }
    memory.push_back(PrivateBytes());
    const DWORD endHandles = HandleCount();
    const SIZE_T warmMemory = *std::min_element(memory.begin(), memory.begin() + kWindow);
    const SIZE_T endMemory = *std::min_element(memory.end() - kWindow, memory.end());
    // Subtracted as signed numbers, because SIZE_T is unsigned and a process that shrank would
    // otherwise show an enormous growth.
    const long long growth = static_cast<long long>(endMemory) - static_cast<long long>(warmMemory);
    std::printf("faults: %d load/unload cycles, %d checks, %d wrong; after warm-up (%d cycles) memory grew %lld "
                "bytes, handles %lu -> %lu\n",
                kCycles, calls, wrong, kWarmUp, growth, static_cast<unsigned long>(warmHandles),
                static_cast<unsigned long>(endHandles));
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(endHandles, warmHandles);
    // Handles must match exactly, while memory may grow by 1048576 bytes. The two windows lie 251
    // samples apart, so a steady growth of more than about 4 KiB a cycle fails.
    EXPECT_LE(growth, 1 << 20);
}

} // namespace
