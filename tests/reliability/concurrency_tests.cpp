// Many apartments at once: each thread calls objects of its own on files of
// its own and into folders that all of them create at the same moment, while
// other threads take and drop class objects, instances and server locks.
#include "error_objects.h"
#include "expected_failures.h"
#include "registered_type_library.h"
#include "scratch_folder.h"
#include "server_under_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

using brindlemoss::UniqueBstr;
using Microsoft::WRL::ComPtr;

namespace {

constexpr int kWorkers = 16;
constexpr int kChurners = 4;
constexpr int kRounds = 60;

// The threads of one round wait for each other, so that they reach the
// round's new folders together.
class Barrier {
public:
    explicit Barrier(int parties) : parties_(parties) {}
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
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
    const int parties_;
    int waiting_ = 0;
    int generation_ = 0;
};

// Unexpected outcomes from every thread, kept for the report.
class Failures {
public:
    void Add(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(mutex_);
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
    std::mutex mutex_;
    std::vector<std::string> messages_;
    int count_ = 0;
};

std::string Describe(const char* what, int thread, int round, HRESULT got, HRESULT expected)
{
    std::ostringstream out;
    out << what << " (thread " << thread << ", round " << round << "): 0x" << std::hex << got << ", expected 0x"
        << expected;
    return out.str();
}

// A thread in a single-threaded apartment of its own for its whole life.
class Apartment {
public:
    Apartment() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~Apartment()
    {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    bool Entered() const { return SUCCEEDED(hr_); }

private:
    HRESULT hr_;
};

Bytes PatternOf(int thread, int round)
{
    Bytes bytes(200 + 37 * thread + round);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * (thread + 3) + round);
    return bytes;
}

TEST(Concurrency, ApartmentsWorkOnTheirOwnObjectsWhileOthersChurnTheServer)
{
    ASSERT_EQ(RegisterBuiltTypeLibrary(), S_OK);
    LoadedServer server;
    ASSERT_TRUE(server.Loaded());
    ScratchFolder folder;
    IUnknown* classObject = nullptr;
    ASSERT_EQ(server.GetClassObject(CLSID_BinaryFile, IID_IUnknown, reinterpret_cast<void**>(&classObject)), S_OK);
    // Keeps the module locked while the threads run, whatever they release.
    ComPtr<IBinaryFile> keeper = server.New<IBinaryFile>();
    ASSERT_TRUE(keeper);

    Failures failures;
    std::atomic<int> calls{0};
    std::atomic<int> workersLeft{kWorkers};
    std::atomic<int> churns{0};
    std::atomic<int> wrongClassObjects{0};
    std::atomic<int> unloadableWhileLocked{0};
    Barrier barrier(kWorkers);
    const std::wstring fullDisk = UnixFixture("full.bin");

    auto worker = [&](int t) {
        Apartment apartment;
        if (!apartment.Entered()) {
            failures.Add("CoInitializeEx failed");
            for (int round = 0; round < kRounds; ++round) barrier.Wait();
            --workersLeft;
            return;
        }
        {
            IClassFactory* factory = nullptr;
            server.GetClassObject(CLSID_BinaryFile, IID_IClassFactory, reinterpret_cast<void**>(&factory));
            if (static_cast<IUnknown*>(factory) != classObject) ++wrongClassObjects;
            ComPtr<IBinaryFile> file;
            if (factory) factory->CreateInstance(nullptr, IID_IBinaryFile, reinterpret_cast<void**>(file.GetAddressOf()));
            if (factory) factory->Release();
            ComPtr<IDispatch> dispatch;
            if (file) file.As(&dispatch);
            if (!file || !dispatch) {
                failures.Add("no object");
                // Still one of the party at every round, or the others would wait forever.
                for (int round = 0; round < kRounds; ++round) barrier.Wait();
                --workersLeft;
                return;
            }
            LateBoundCaller late(dispatch);
            const std::wstring own = folder / (L"t" + std::to_wstring(t));
            UniqueBstr data = MakeBstr(own + L"\\data.bin");
            UniqueBstr text = MakeBstr(own + L"\\text.txt");
            UniqueBstr missing = MakeBstr(own + L"\\missing.bin");
            UniqueBstr full = MakeBstr(fullDisk);
            VARIANT integer = IntegerArgument(t);

            auto expect = [&](const char* what, int round, HRESULT got, HRESULT expected) {
                ++calls;
                if (got != expected) failures.Add(Describe(what, t, round, got, expected));
                return got == expected;
            };
            auto readBack = [&](const char* what, int round, BSTR name, const Bytes& expected) {
                VARIANT result;
                VariantInit(&result);
                if (expect(what, round, file->Read(name, &result), S_OK) && BytesOf(result) != expected) {
                    failures.Add(std::string(what) + ": other bytes");
                }
                VariantClear(&result);
            };

            for (int round = 0; round < kRounds; ++round) {
                barrier.Wait();
                // All threads at once into the same new folders.
                ByteArrayVariant shared(PatternOf(t, round));
                UniqueBstr sharedName = MakeBstr(folder / (L"shared\\r" + std::to_wstring(round) + L"\\a\\b\\c\\f" +
                                                           std::to_wstring(t) + L".bin"));
                expect("Write into a shared new folder", round, file->Write(sharedName.get(), shared.value), S_OK);

                const Bytes bytes = PatternOf(t, round);
                ByteArrayVariant array(bytes, round - 20);
                expect("Write", round, file->Write(data.get(), array.value), S_OK);
                readBack("Read", round, data.get(), bytes);

                std::wstring words = L"thread " + std::to_wstring(t) + L" round " + std::to_wstring(round) + L" \u20AC";
                UniqueBstr wordsBstr = MakeBstr(words);
                expect("WriteString", round, file->WriteString(text.get(), wordsBstr.get(), UTIL_ENCODE_TYPE_UTF16LE),
                       S_OK);
                Bytes utf16{0xFF, 0xFE};
                for (const wchar_t unit : words) {
                    utf16.push_back(static_cast<std::uint8_t>(unit));
                    utf16.push_back(static_cast<std::uint8_t>(unit >> 8));
                }
                readBack("Read of the text", round, text.get(), utf16);
                expect("WriteString in another encoding", round,
                       file->WriteString(text.get(), wordsBstr.get(), static_cast<UTIL_ENCODE_TYPE>(round % 6)), S_OK);

                expect("late-bound WriteString", round,
                       late.Call(L"WriteString", {BstrArgument(text.get()), BstrArgument(wordsBstr.get()),
                                                  IntegerArgument(UTIL_ENCODE_TYPE_UTF16LE)}),
                       S_OK);
                readBack("Read after the late-bound call", round, text.get(), utf16);

                expect("Write of an integer", round, file->Write(data.get(), integer), E_INVALIDARG);

                // Each thread's error object is its own, whatever the others publish.
                VARIANT result;
                expect("Read of a missing file", round, file->Read(missing.get(), &result), BF_E_OPENFILE);
                if (TakeErrorObject().description != kExpectOpenFileFailed.message) {
                    failures.Add("another error object after a failed open");
                }
                expect("Write to a full disk", round, file->Write(full.get(), array.value), BF_E_WRITEFILE);
                if (TakeErrorObject().description != kExpectWriteFileFailed.message) {
                    failures.Add("another error object after a failed write");
                }
            }
        }
        --workersLeft;
    };

    auto churner = [&](int c) {
        Apartment apartment;
        UniqueBstr name = MakeBstr(folder / (L"churn" + std::to_wstring(c) + L".bin"));
        VARIANT empty;
        VariantInit(&empty);
        while (workersLeft.load() > 0) {
            ComPtr<IClassFactory> factory;
            const IID& asked = (churns.load() % 2) ? IID_IClassFactory : IID_IUnknown;
            ComPtr<IUnknown> any;
            if (server.GetClassObject(CLSID_BinaryFile, asked, reinterpret_cast<void**>(any.GetAddressOf())) != S_OK ||
                any.Get() != classObject || FAILED(any.As(&factory))) {
                ++wrongClassObjects;
                continue;
            }
            any.Reset();
            factory->LockServer(TRUE);
            ComPtr<IBinaryFile> file;
            if (factory->CreateInstance(nullptr, IID_IBinaryFile, reinterpret_cast<void**>(file.GetAddressOf())) != S_OK) {
                failures.Add("CreateInstance failed");
            } else if (file->Write(name.get(), empty) != E_INVALIDARG) {
                failures.Add("a churned object answered wrongly");
            }
            file.Reset();
            factory->LockServer(FALSE);
            factory.Reset();
            if (server.CanUnloadNow() != S_FALSE) ++unloadableWhileLocked;
            ++churns;
        }
    };

    const auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kWorkers; ++t) threads.emplace_back(worker, t);
    for (int c = 0; c < kChurners; ++c) threads.emplace_back(churner, c);
    for (std::thread& thread : threads) thread.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::printf("concurrency: %d worker apartments made %d calls in %d rounds, %d churner apartments made %d "
                "class-object/instance/lock cycles, in %.1f s\n",
                kWorkers, calls.load(), kRounds, kChurners, churns.load(), seconds);
    std::printf("concurrency: unexpected failures %d, wrong class objects %d, unloadable while locked %d\n",
                failures.Count(), wrongClassObjects.load(), unloadableWhileLocked.load());
    RecordProperty("calls", calls.load());
    RecordProperty("churns", churns.load());
    EXPECT_EQ(failures.Count(), 0) << failures.Text();
    EXPECT_EQ(wrongClassObjects.load(), 0);
    EXPECT_EQ(unloadableWhileLocked.load(), 0);
    EXPECT_GT(churns.load(), 0);

    for (int round = 0; round < kRounds; ++round) {
        for (int t = 0; t < kWorkers; ++t) {
            const std::wstring name =
                folder / (L"shared\\r" + std::to_wstring(round) + L"\\a\\b\\c\\f" + std::to_wstring(t) + L".bin");
            EXPECT_EQ(ReadFileBytes(name), PatternOf(t, round)) << "round " << round << ", thread " << t;
        }
    }
    EXPECT_EQ(server.CanUnloadNow(), S_FALSE);
    keeper.Reset();
    EXPECT_EQ(server.CanUnloadNow(), S_FALSE);
    classObject->Release();
    EXPECT_EQ(server.CanUnloadNow(), S_OK);
}

// The type information is loaded on first use; many apartments making that
// first use at once must all be served, from one kept copy, which unloading
// gives back.
TEST(Concurrency, FirstLateBoundCallsFromManyApartmentsAtOnce)
{
    ASSERT_EQ(RegisterBuiltTypeLibrary(), S_OK);
    ComPtr<ITypeLib> library;
    ASSERT_EQ(LoadRegTypeLib(LIBID_BrindlemossLib, 1, 0, 0, &library), S_OK);
    ComPtr<ITypeInfo> shared;
    ASSERT_EQ(library->GetTypeInfoOfGuid(IID_IBinaryFile, &shared), S_OK);
    const ULONG references = TypeInfoReferences(shared.Get());
    ScratchFolder folder;
    constexpr int kLoads = 20;
    int failures = 0;
    for (int load = 0; load < kLoads; ++load) {
        SCOPED_TRACE(load);
        LoadedServer server;
        ASSERT_TRUE(server.Loaded());
        std::vector<HRESULT> results(kWorkers, E_FAIL);
        std::vector<ITypeInfo*> infos(kWorkers, nullptr);
        Barrier barrier(kWorkers);
        std::vector<std::thread> threads;
        for (int t = 0; t < kWorkers; ++t) {
            threads.emplace_back([&, t] {
                Apartment apartment;
                ComPtr<IDispatch> dispatch = server.New<IDispatch>();
                UniqueBstr name = MakeBstr(folder / (L"first" + std::to_wstring(t) + L".txt"));
                UniqueBstr text = MakeBstr(L"x");
                barrier.Wait();
                if (!dispatch) return;
                LateBoundCaller late(dispatch);
                results[t] = late.Call(L"WriteString", {BstrArgument(name.get()), BstrArgument(text.get())});
                dispatch->GetTypeInfo(0, 0, &infos[t]);
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (int t = 0; t < kWorkers; ++t) {
            if (results[t] != S_OK || !infos[t] || infos[t] != infos[0]) ++failures;
            EXPECT_EQ(results[t], S_OK) << "thread " << t;
            EXPECT_EQ(infos[t], infos[0]) << "thread " << t;
        }
        for (ITypeInfo* info : infos) {
            if (info) info->Release();
        }
        EXPECT_EQ(server.CanUnloadNow(), S_OK);
        server.Unload();
        // One copy was kept, and released at unloading.
        if (TypeInfoReferences(shared.Get()) != references) ++failures;
        EXPECT_EQ(TypeInfoReferences(shared.Get()), references);
    }
    std::printf("concurrency: %d loads with %d first late-bound calls at once each, failures %d\n", kLoads, kWorkers,
                failures);
}

} // namespace
