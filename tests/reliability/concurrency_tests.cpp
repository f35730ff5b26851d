// Many apartments at once: each thread calls objects of its own on files of
// its own and into folders that all of them create at the same moment, while
// other threads take and drop class objects, instances and server locks.
#include "apartment.h"
#include "critical_section.h"
#include "encodings.h"
#include "error_objects.h"
#include "expected_failures.h"
#include "late_bound_caller.h"
#include "loaded_server.h"
#include "registered_type_library.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

using brindlemoss::UniqueBstr;
using brindlemoss::UniqueVariant;
using Microsoft::WRL::ComPtr;

namespace {

// The number of parties at the barrier and the start value of workersLeft. The churners are not
// among the parties and never wait for a round.
constexpr int kWorkers = 16;
constexpr int kChurners = 4;
constexpr int kRounds = 60;

// The threads of one round wait for each other, so that they reach the
// round's new folders together. Waiting on a condition takes the standard
// mutex: the project's critical section has no condition to wait on.
class Barrier {
public:
    explicit Barrier(int parties) : parties_(parties) {}
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Taken under the lock, before the count changes. With two parties the first waits on
        // generation 0; the second resets the count, makes it generation 1 and goes on. It may be
        // back in Wait for the next round before the first has woken, but the first still sees 0
        // != 1 and leaves. Waiting for the count to return to zero could miss that moment. The
        // comparison also covers wake-ups without a cause.
        const int generation = generation_;
        if (++waiting_ == parties_) {
            waiting_ = 0;
            ++generation_;
            changed_.notify_all();
            return;
        }
        changed_.wait(lock, [&] { return generation != generation_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Fixed for the barrier's life. Each party has to call Wait once in every round, since one
    // that stays away leaves all the others waiting.
    const int parties_;
    int waiting_ = 0;
    int generation_ = 0;
};

// Unexpected outcomes of one kind from every thread, kept for the report;
// read once the threads have ended.
class Failures {
public:
    void Add(const std::string& what)
    {
        const brindlemoss::CriticalSectionGuard guard(section_);
        // The first 20 messages are kept while the count goes on: after 25 failures Count gives 25
        // and Text has 20 lines. One broken rule repeated in every round thus cannot flood the
        // report.
        if (messages_.size() < 20) messages_.push_back(what);
        ++count_;
    }
    int Count() const { return count_; }
    std::string Text() const
    {
        std::ostringstream out;
        for (const std::string& message : messages_) out << message << "\n";
        return out.str();
    }

private:
    brindlemoss::CriticalSection section_;
    std::vector<std::string> messages_;
    int count_ = 0;
};

// Builds the text for one unexpected result. std::hex stays in force for the rest of the stream,
// so thread and round, written before it, are decimal and both result codes are hexadecimal:
// E_INVALIDARG appears as 0x80070057.
std::string Describe(const char* what, int thread, int round, HRESULT got, HRESULT expected)
{
    std::ostringstream out;
    out << what << " (thread " << thread << ", round " << round << "): 0x" << std::hex << got << ", expected 0x"
        << expected;
    return out.str();
}

// The bytes follow from thread and round alone, so a later test can compute them again instead of
// keeping them. Thread 2 at round 5 gets 200 + 74 + 5 = 279 bytes: 5, 10, 15 and so on. In one
// round each thread has its own length and step, and the first byte is the round, so bytes from
// another thread or an earlier round do not match.
Bytes PatternOf(int thread, int round)
{
    Bytes bytes(200 + 37 * thread + round);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * (thread + 3) + round);
    return bytes;
}

// The file that thread `t` writes at `round` into folders that all threads
// of the round create at once.
std::wstring SharedFileOf(const ScratchFolder& folder, int round, int t)
{
    // Round 3 and thread 7 give shared\r3\a\b\c\f7.bin. Each round has four folder levels that do
    // not exist yet, and the threads differ only in the file's name.
    return folder / (L"shared\\r" + std::to_wstring(round) + L"\\a\\b\\c\\f" + std::to_wstring(t) + L".bin");
}

TEST(Concurrency, TwoWritersOfOneFileNeverLeaveAMixOfBoth)
{
    // Each writer truncates and writes at its own position: were both let
    // in, the file could hold the shorter text followed by the tail of the
    // longer, and both would answer S_OK. The one that comes second while
    // the other holds the file is refused instead.
    ScratchFolder folder;
    // A load of its own, freed at the end: other tests of this program see
    // the type information released at unloading.
    const LoadedServer server;
    ASSERT_TRUE(server.Loaded());
    const std::wstring target = folder / L"contested.bin";
    const UniqueBstr name = MakeBstr(target);
    ByteArrayVariant longer(Bytes(1 << 20, 'A'));
    // 384 * 1024 units are 786432 bytes, 786434 with the mark, against 1048576 for the other
    // writer. The lengths have to differ: if the shorter text landed over the longer one, a tail
    // of 'A' bytes would remain and give the mix away.
    const UniqueBstr shorter = MakeBstr(std::wstring(384 * 1024, L'B'));
    Bytes longerBytes(1 << 20, 'A');
    Bytes shorterBytes{0xFF, 0xFE};
    for (int i = 0; i < 384 * 1024; ++i) shorterBytes.insert(shorterBytes.end(), {'B', 0});
    constexpr int kContests = 200;
    int mixed = 0, refusals = 0, wrongCodes = 0;
    for (int round = 0; round < kContests; ++round) {
        Barrier start(2);
        HRESULT first = E_FAIL, second = E_FAIL;
        std::thread a([&] {
            ComPtr<IBinaryFile> file = server.New<IBinaryFile>();
            // The object is made before the barrier, so that the time this takes does not pull the
            // two writes apart. Both are released together and reach the open as close to each
            // other as the scheduler allows.
            start.Wait();
            first = file->Write(name.get(), longer.value);
        });
        std::thread b([&] {
            ComPtr<IBinaryFile> file = server.New<IBinaryFile>();
            start.Wait();
            second = file->WriteString(name.get(), shorter.get(), UTIL_ENCODE_TYPE_UTF16LE);
        });
        a.join();
        b.join();
        const Bytes content = ReadFileBytes(target);
        // The file must be one writer's whole content, and that same writer must have answered
        // S_OK. When both succeed one after the other, either content will do. A round in which
        // both were refused counts as mixed, even though the bytes of an earlier round may still
        // be there.
        const bool whole = (content == longerBytes && first == S_OK) || (content == shorterBytes && second == S_OK);
        if (!whole) ++mixed;
        for (const HRESULT result : {first, second}) {
            // Refusals are counted for the report and not checked: how many there are depends on
            // timing, and none at all is a valid outcome. Any code besides this one and S_OK is an
            // error.
            if (result == kExpectOpenFileFailed.code) ++refusals;
            else if (result != S_OK) ++wrongCodes;
        }
    }
    std::printf("two writers: %d rounds, %d files not one writer's whole content, %d refused\n", kContests, mixed,
                refusals);
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(wrongCodes, 0);
}

// One run of the whole load per process, recorded: every test below checks
// one fact of what the same run saw.
class ApartmentsWhileOthersChurn : public ::testing::Test {
protected:
    struct Run {
        HRESULT registered = E_FAIL;
        // Declared before the pointers into the module. Members are destroyed in reverse order, so
        // classObject and keeper are released while the server is still there.
        LoadedServer server;
        ScratchFolder folder;
        HRESULT classObjectAnswer = E_FAIL;
        ComPtr<IUnknown> classObject;
        // Keeps the module locked while the threads run, whatever they release.
        ComPtr<IBinaryFile> keeper;
        // Remembers that the instance was made. The unloading test releases `keeper`, and SetUp
        // for a test that runs after it must still pass.
        bool kept = false;

        Failures calls;
        Failures errorObjects;
        Failures sharedFolders;
        Failures instances;
        std::atomic<int> callsMade{0};
        // Holds its full value before any thread starts. Were it counted up by the workers, a
        // churner that ran first would find zero and end at once.
        std::atomic<int> workersLeft{kWorkers};
        std::atomic<int> churns{0};
        std::atomic<int> wrongClassObjects{0};
        std::atomic<int> unloadableWhileLocked{0};
        double seconds = 0;
    };

    static void SetUpTestSuite()
    {
        run_ = std::make_unique<Run>();
        Run& run = *run_;
        run.registered = RegisterBuiltTypeLibrary();
        // The early returns leave the remaining fields at their failing start values, and SetUp
        // turns those into a failure of each test, so none passes on a load that never ran.
        if (run.registered != S_OK || !run.server.Loaded()) return;
        // Asked for as IUnknown, this pointer is the class object's identity. Workers and churners
        // compare what they are given with it, and holding it also keeps the module from being
        // unloadable.
        run.classObjectAnswer = run.server.GetClassObject(CLSID_BinaryFile, IID_IUnknown,
                                                          reinterpret_cast<void**>(run.classObject.GetAddressOf()));
        run.keeper = run.server.New<IBinaryFile>();
        run.kept = static_cast<bool>(run.keeper);
        if (run.classObjectAnswer != S_OK || !run.kept) return;

        Barrier barrier(kWorkers);
        const auto started = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        // `t` is copied because the loop changes it while the threads run. `run` and `barrier` are
        // shared by reference, which holds because all threads are joined before this function
        // returns.
        for (int t = 0; t < kWorkers; ++t) threads.emplace_back([&run, &barrier, t] { Work(run, barrier, t); });
        for (int c = 0; c < kChurners; ++c) threads.emplace_back([&run, c] { Churn(run, c); });
        for (std::thread& thread : threads) thread.join();
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        std::printf("concurrency: %d worker apartments made %d calls in %d rounds, %d churner apartments made %d "
                    "class-object/instance/lock cycles, in %.1f s\n",
                    kWorkers, run.callsMade.load(), kRounds, kChurners, run.churns.load(), run.seconds);
        std::printf("concurrency: unexpected calls %d, error objects %d, shared folders %d, instances %d, wrong "
                    "class objects %d, unloadable while locked %d\n",
                    run.calls.Count(), run.errorObjects.Count(), run.sharedFolders.Count(), run.instances.Count(),
                    run.wrongClassObjects.load(), run.unloadableWhileLocked.load());
    }
    static void TearDownTestSuite() { run_.reset(); }

    // Checks the same conditions that SetUpTestSuite returned on. It looks at recorded answers and
    // not at the pointers, since one test gives those up.
    void SetUp() override
    {
        ASSERT_EQ(run_->registered, S_OK);
        ASSERT_TRUE(run_->server.Loaded());
        ASSERT_EQ(run_->classObjectAnswer, S_OK);
        ASSERT_TRUE(run_->kept);
    }

    static std::unique_ptr<Run> run_;

private:
    static void Work(Run& run, Barrier& barrier, int t);
    static void Churn(Run& run, int c);
};

std::unique_ptr<ApartmentsWhileOthersChurn::Run> ApartmentsWhileOthersChurn::run_;

void ApartmentsWhileOthersChurn::Work(Run& run, Barrier& barrier, int t)
{
    // Counts the worker out on every way from the function, the early return included; otherwise
    // the churners would loop forever. Being declared first it is destroyed last, so the churners
    // still run while this worker releases its objects and leaves its apartment.
    struct Leaving {
        Run& run;
        ~Leaving() { --run.workersLeft; }
    } leaving{run};
    // Has to come before the interface pointers: they are then released while the thread is still
    // in its apartment.
    const Apartment apartment;
    ComPtr<IBinaryFile> file;
    ComPtr<IDispatch> dispatch;
    if (!apartment.Entered()) {
        run.calls.Add("CoInitializeEx failed");
    } else {
        ComPtr<IClassFactory> factory;
        run.server.GetClassObject(CLSID_BinaryFile, IID_IClassFactory,
                                  reinterpret_cast<void**>(factory.GetAddressOf()));
        // All apartments must be handed the one class object. The comparison is made on IUnknown
        // on both sides, and a factory that was not obtained counts as wrong as well.
        if (static_cast<IUnknown*>(factory.Get()) != run.classObject.Get()) ++run.wrongClassObjects;
        if (factory) factory->CreateInstance(nullptr, IID_IBinaryFile, reinterpret_cast<void**>(file.GetAddressOf()));
        if (file) file.As(&dispatch);
        if (!file || !dispatch) run.calls.Add("no object");
    }
    if (!file || !dispatch) {
        // Still one of the party at every round, or the others would wait forever.
        for (int round = 0; round < kRounds; ++round) barrier.Wait();
        return;
    }

    LateBoundCaller late(dispatch);
    // The folder is not made here: the thread's first Write has to create it.
    const std::wstring own = run.folder / (L"t" + std::to_wstring(t));
    UniqueBstr data = MakeBstr(own + L"\\data.bin");
    UniqueBstr text = MakeBstr(own + L"\\text.txt");
    UniqueBstr missing = MakeBstr(own + L"\\missing.bin");
    UniqueBstr full = MakeBstr(UnixFixture("full.bin"));
    // Where the fixture for a full disk is not staged, that step is left out of every round and
    // the other checks run all the same.
    const bool fullDiskStaged = !UnstagedFixture(UnixFixture("full.bin"));
    const VARIANT integer = IntegerArgument(t);

    // Counts the call, notes an unexpected result under the kind given and returns whether the
    // result was right, so that a caller can leave out checks that build on it.
    auto expect = [&](Failures& failures, const char* what, int round, HRESULT got, HRESULT expected) {
        ++run.callsMade;
        if (got != expected) failures.Add(Describe(what, t, round, got, expected));
        return got == expected;
    };
    auto readBack = [&](const char* what, int round, BSTR name, const Bytes& expected) {
        UniqueVariant result;
        // The bytes are compared only after a Read that succeeded, so one that failed is noted
        // once and not a second time for its content.
        const bool read = expect(run.calls, what, round, file->Read(name, result.get()), S_OK);
        if (read && BytesOf(*result.get()) != expected) run.calls.Add(std::string(what) + ": other bytes");
    };
    // Each thread's error object is its own, whatever the others publish.
    auto expectOwnErrorObject = [&](const ExpectedFailure& failure, const char* what, int round) {
        const ::testing::AssertionResult published = Published(failure);
        if (!published) {
            std::ostringstream out;
            out << what << " (thread " << t << ", round " << round << "): " << published.message();
            run.errorObjects.Add(out.str());
        }
    };

    for (int round = 0; round < kRounds; ++round) {
        barrier.Wait();
        // All threads at once into the same new folders.
        ByteArrayVariant shared(PatternOf(t, round));
        UniqueBstr sharedName = MakeBstr(SharedFileOf(run.folder, round, t));
        expect(run.sharedFolders, "Write into a shared new folder", round, file->Write(sharedName.get(), shared.value),
               S_OK);

        const Bytes bytes = PatternOf(t, round);
        // Lower bounds run from -20 in round 0 to 39 in round 59. The bytes read back must be the
        // same whatever bound the array had.
        ByteArrayVariant array(bytes, round - 20);
        expect(run.calls, "Write", round, file->Write(data.get(), array.value), S_OK);
        readBack("Read", round, data.get(), bytes);

        const std::wstring words =
            L"thread " + std::to_wstring(t) + L" round " + std::to_wstring(round) + L" \u20AC";
        UniqueBstr wordsBstr = MakeBstr(words);
        expect(run.calls, "WriteString", round,
               file->WriteString(text.get(), wordsBstr.get(), UTIL_ENCODE_TYPE_UTF16LE), S_OK);
        const Bytes utf16 = Concat({0xFF, 0xFE}, Utf16(words, false));
        readBack("Read of the text", round, text.get(), utf16);
        // The 60 rounds take each of the six encodings ten times. The result is not read here, but
        // the late-bound call writes the same file next, and reading that back shows that nothing
        // of this content is left.
        expect(run.calls, "WriteString in another encoding", round,
               file->WriteString(text.get(), wordsBstr.get(), static_cast<UTIL_ENCODE_TYPE>(round % 6)), S_OK);

        expect(run.calls, "late-bound WriteString", round,
               late.Call(L"WriteString", {BstrArgument(text.get()), BstrArgument(wordsBstr.get()),
                                          IntegerArgument(UTIL_ENCODE_TYPE_UTF16LE)}),
               S_OK);
        readBack("Read after the late-bound call", round, text.get(), utf16);

        // A refusal in the middle of the successes: the argument is checked per call, and the
        // object has to go on working afterwards.
        expect(run.calls, "Write of an integer", round, file->Write(data.get(), integer), E_INVALIDARG);

        UniqueVariant result;
        expect(run.calls, "Read of a missing file", round, file->Read(missing.get(), result.get()),
               kExpectOpenFileFailed.code);
        // Follows the failed call directly, as another call on this thread could replace the error
        // object. The full-disk step expects a different failure, so what is left from this one
        // cannot satisfy its check.
        expectOwnErrorObject(kExpectOpenFileFailed, "after a failed open", round);
        if (fullDiskStaged) {
            expect(run.calls, "Write to a full disk", round, file->Write(full.get(), array.value),
                   kExpectWriteFileFailed.code);
            expectOwnErrorObject(kExpectWriteFileFailed, "after a failed write", round);
        }
    }
}

void ApartmentsWhileOthersChurn::Churn(Run& run, int c)
{
    const Apartment apartment;
    UniqueBstr name = MakeBstr(run.folder / (L"churn" + std::to_wstring(c) + L".bin"));
    const UniqueVariant empty;
    // Runs as long as any worker is at work, so the number of cycles depends on speed; the tests
    // require only that it is not zero.
    while (run.workersLeft.load() > 0) {
        ComPtr<IClassFactory> factory;
        // Alternates between the two interfaces by the count all churners share. Either way the
        // pointer must be the same object and must give IClassFactory.
        const IID& asked = (run.churns.load() % 2) ? IID_IClassFactory : IID_IUnknown;
        ComPtr<IUnknown> any;
        if (run.server.GetClassObject(CLSID_BinaryFile, asked, reinterpret_cast<void**>(any.GetAddressOf())) != S_OK ||
            any.Get() != run.classObject.Get() || FAILED(any.As(&factory))) {
            ++run.wrongClassObjects;
            // Leaves out the rest of the cycle and does not count it. The loop still ends, because
            // its condition depends on the workers alone.
            continue;
        }
        any.Reset();
        // From here to LockServer(FALSE) a lock is held on top of the references. Both calls have
        // to stay on the same path through the loop, or the module would remain locked and the
        // unloading test would fail.
        factory->LockServer(TRUE);
        ComPtr<IBinaryFile> file;
        if (factory->CreateInstance(nullptr, IID_IBinaryFile, reinterpret_cast<void**>(file.GetAddressOf())) != S_OK) {
            run.instances.Add("CreateInstance failed");
        } else if (file->Write(name.get(), *empty.get()) != E_INVALIDARG) {
            run.calls.Add("a churned object answered wrongly");
        }
        file.Reset();
        factory->LockServer(FALSE);
        factory.Reset();
        // This thread has given back its factory, instance and lock, yet the answer must still be
        // S_FALSE, because the suite holds `classObject` and `keeper`. S_OK would mean that one
        // release too many was counted somewhere.
        if (run.server.CanUnloadNow() != S_FALSE) ++run.unloadableWhileLocked;
        ++run.churns;
    }
}

TEST_F(ApartmentsWhileOthersChurn, EveryCallOnAnApartmentsOwnObjectAnswersAsItWouldAlone)
{
    RecordProperty("calls", run_->callsMade.load());
    // A worker makes 10 counted calls a round, 11 with the full-disk step, so a complete run is 16
    // * 60 * 10 = 9600 or 10560 calls.
    EXPECT_EQ(run_->calls.Count(), 0) << run_->calls.Text();
}

TEST_F(ApartmentsWhileOthersChurn, EachApartmentReadsBackItsOwnErrorObject)
{
    EXPECT_EQ(run_->errorObjects.Count(), 0) << run_->errorObjects.Text();
}

TEST_F(ApartmentsWhileOthersChurn, WritersMeetingInTheSameNewFoldersAllSucceed)
{
    EXPECT_EQ(run_->sharedFolders.Count(), 0) << run_->sharedFolders.Text();
    for (int round = 0; round < kRounds; ++round) {
        for (int t = 0; t < kWorkers; ++t) {
            // Reads all 16 * 60 = 960 files. The workers noted only the result of these writes, so
            // bytes that were lost or mixed behind an S_OK come to light here.
            EXPECT_EQ(ReadFileBytes(SharedFileOf(run_->folder, round, t)), PatternOf(t, round))
                << "round " << round << ", thread " << t;
        }
    }
}

TEST_F(ApartmentsWhileOthersChurn, EveryApartmentGetsTheOneClassObjectAndNewInstancesFromIt)
{
    RecordProperty("churns", run_->churns.load());
    // Without a single finished cycle the zeros below would prove nothing.
    EXPECT_GT(run_->churns.load(), 0);
    EXPECT_EQ(run_->wrongClassObjects.load(), 0);
    EXPECT_EQ(run_->instances.Count(), 0) << run_->instances.Text();
}

// Gives up the two references one at a time: the class object alone must still hold the module,
// and without it the module must be free to go. This uses up what the run kept, so the steps work
// once per set-up.
TEST_F(ApartmentsWhileOthersChurn, LocksAndLiveObjectsKeepTheModuleFromUnloading)
{
    EXPECT_GT(run_->churns.load(), 0);
    EXPECT_EQ(run_->unloadableWhileLocked.load(), 0);
    LoadedServer& server = run_->server;
    EXPECT_EQ(server.CanUnloadNow(), S_FALSE);
    run_->keeper.Reset();
    EXPECT_EQ(server.CanUnloadNow(), S_FALSE);
    run_->classObject.Reset();
    EXPECT_EQ(server.CanUnloadNow(), S_OK);
}

// The type information is loaded on first use; many apartments making that
// first use at once must all be served, from one kept copy, which unloading
// gives back.
TEST(Concurrency, FirstLateBoundCallsFromManyApartmentsAtOnce)
{
    // Set up before the first load, so that it sees the references from their beginning.
    const TypeInfoReferencesTaken references;
    ASSERT_TRUE(references.Counting());
    ScratchFolder folder;
    constexpr int kLoads = 20;
    int failures = 0;
    for (int load = 0; load < kLoads; ++load) {
        SCOPED_TRACE(load);
        // A fresh load in each pass makes the type information be needed for the first time again:
        // 20 chances for the race instead of one.
        LoadedServer server;
        ASSERT_TRUE(server.Loaded());
        // Sized in advance, one element per thread. The threads then write without a lock, as none
        // touches another's element and the vectors do not grow.
        std::vector<HRESULT> results(kWorkers, E_FAIL);
        std::vector<ComPtr<ITypeInfo>> infos(kWorkers);
        Barrier barrier(kWorkers);
        std::vector<std::thread> threads;
        for (int t = 0; t < kWorkers; ++t) {
            threads.emplace_back([&, t] {
                const Apartment apartment;
                ComPtr<IDispatch> dispatch = server.New<IDispatch>();
                UniqueBstr name = MakeBstr(folder / (L"first" + std::to_wstring(t) + L".txt"));
                UniqueBstr text = MakeBstr(L"x");
                barrier.Wait();
                // Comes after the wait on purpose: a thread that left earlier would keep the other
                // fifteen at the barrier.
                if (!dispatch) return;
                LateBoundCaller late(dispatch);
                results[t] = late.Call(L"WriteString", {BstrArgument(name.get()), BstrArgument(text.get())});
                // The pointer stays in `infos` after the thread has ended, so that the main thread
                // can compare all sixteen: equal addresses mean that one copy was shared.
                dispatch->GetTypeInfo(0, 0, infos[t].GetAddressOf());
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (int t = 0; t < kWorkers; ++t) {
            // Counts for the printed summary only; the EXPECT lines decide the result. The null
            // check is needed here because sixteen missing pointers would all be equal.
            if (results[t] != S_OK || !infos[t].Get() || infos[t].Get() != infos[0].Get()) ++failures;
            EXPECT_EQ(results[t], S_OK) << "thread " << t;
            EXPECT_EQ(infos[t].Get(), infos[0].Get()) << "thread " << t;
        }
        // These references have to go before the module is asked and unloaded, or the test itself
        // would be holding the type information that must be given back.
        infos.clear();
        EXPECT_EQ(server.CanUnloadNow(), S_OK);
        server.Unload();
        // One copy was kept, and released at unloading.
        if (references.Taken() != 0) ++failures;
        EXPECT_EQ(references.Taken(), 0);
    }
    std::printf("concurrency: %d loads with %d first late-bound calls at once each, failures %d\n", kLoads, kWorkers,
                failures);
}

} // namespace
