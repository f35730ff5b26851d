// The library loaded on one thread and freed on another, as a host's thread
// pool does it: whatever the runtime kept for either thread must go with it.
#include "apartment.h"
#include "binary_file_instance.h"
#include "loaded_server.h"
#include "process_counters.h"
#include "scratch_folder.h"
#include "unique_resource.h"

#include <gtest/gtest.h>
#include <wrl/client.h>

#include <algorithm>
#include <condition_variable>
#include <cwchar>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

// A long-lived thread, in an apartment of its own if asked, that runs one
// task at a time for its owner and returns when the task is done.
class Worker {
public:
    explicit Worker(bool apartment) : thread_([this, apartment] { Loop(apartment); }) {}
    ~Worker()
    {
        Run({});
        thread_.join();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // An empty task ends the thread.
    void Run(std::function<void()> task)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        task_ = std::move(task);
        pending_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !pending_; });
    }

private:
    void Loop(bool apartment)
    {
        std::optional<Apartment> own;
        if (apartment) own.emplace();
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return pending_; });
            const bool last = !task_;
            if (task_) task_();
            pending_ = false;
            changed_.notify_all();
            if (last) return;
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> task_;
    bool pending_ = false;
    std::thread thread_;
};

bool HeapChecking()
{
    wchar_t channels[512];
    const DWORD length = GetEnvironmentVariableW(L"WINEDEBUG", channels, ARRAYSIZE(channels));
    return length > 0 && length < ARRAYSIZE(channels) && std::wcsstr(channels, L"heap");
}

// Runs `cycle` a few times to settle what the first loads make for good,
// then `kCycles` times more, and compares the process's handles by kind and
// its private memory before and after.
class UnloadAcrossThreads : public ::testing::Test {
protected:
    static constexpr int kWarmUp = 5;
    static constexpr int kCycles = 60;
    // The lowest memory figure of a window of cycles, so that what the heap
    // commits for a moment does not count.
    static constexpr int kWindow = 10;

    void Measure(const std::function<bool()>& cycle)
    {
        ASSERT_EQ(RegisterBuiltTypeLibrary(), S_OK);
        for (int i = 0; i < kWarmUp; ++i) ASSERT_TRUE(cycle()) << "warm-up cycle " << i;
        const std::map<int, DWORD> before = HandleCountsByKind();
        std::vector<SIZE_T> memory;
        for (int i = 0; i < kCycles; ++i) {
            ASSERT_TRUE(cycle()) << "cycle " << i;
            ASSERT_EQ(GetModuleHandleW(BuiltDllPath().c_str()), nullptr) << "cycle " << i << " did not unload";
            memory.push_back(PrivateBytes());
        }
        const std::map<int, DWORD> after = HandleCountsByKind();
        for (const auto& [kind, count] : after) {
            const auto earlier = before.find(kind);
            const DWORD was = earlier == before.end() ? 0 : earlier->second;
            EXPECT_EQ(count, was) << "handles of object type " << kind << " after " << kCycles << " cycles";
        }
        EXPECT_EQ(after.size(), before.size());
        // Wine's heap checking (the heap-check run) holds freed blocks back:
        // memory then climbs by some megabytes over the first cycles and
        // levels off, whatever the library does.
        if (HeapChecking()) return;
        const SIZE_T first = *std::min_element(memory.begin(), memory.begin() + kWindow);
        const SIZE_T last = *std::min_element(memory.end() - kWindow, memory.end());
        EXPECT_LE(static_cast<long long>(last) - static_cast<long long>(first), 64 << 10);
    }

    ScratchFolder folder_;
};

TEST_F(UnloadAcrossThreads, LoadLibraryOnOneThreadAndFreeLibraryOnAnother)
{
    Worker loader(false);
    Worker freer(false);
    const brindlemoss::UniqueBstr name = MakeBstr(folder_ / L"a\\x.bin");
    Measure([&] {
        std::optional<LoadedServer> server;
        bool used = false;
        loader.Run([&] {
            server.emplace();
            ComPtr<IBinaryFile> file = server->Loaded() ? server->New<IBinaryFile>() : nullptr;
            ByteArrayVariant bytes({1, 2, 3});
            used = file && file->Write(name.get(), bytes.value) == S_OK;
        });
        freer.Run([&] { server.reset(); });
        return used;
    });
}

TEST_F(UnloadAcrossThreads, OneApartmentLoadsThroughComAndAnothersCoFreeUnusedLibrariesFreesIt)
{
    // The class is found through the assembly manifest beside the built DLL,
    // so that nothing of the prefix's registry is touched.
    std::wstring manifest = BuiltDllPath();
    manifest.replace(manifest.rfind(L'\\') + 1, std::wstring::npos, L"Brindlemoss.BinaryFile.manifest");
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.lpSource = manifest.c_str();
    const HANDLE context = CreateActCtxW(&request);
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();

    Worker first(true);
    Worker second(true);
    const brindlemoss::UniqueBstr name = MakeBstr(folder_ / L"b\\x.bin");
    auto use = [&](bool* used) {
        ULONG_PTR cookie = 0;
        if (!ActivateActCtx(context, &cookie)) return;
        ComPtr<IBinaryFile> file;
        const HRESULT hr = CoCreateInstance(CLSID_BinaryFile, nullptr, CLSCTX_INPROC_SERVER, IID_IBinaryFile,
                                            reinterpret_cast<void**>(file.GetAddressOf()));
        DeactivateActCtx(0, cookie);
        ByteArrayVariant bytes({4, 5});
        *used = SUCCEEDED(hr) && file->Write(name.get(), bytes.value) == S_OK;
    };
    Measure([&] {
        bool firstUsed = false;
        bool secondUsed = false;
        first.Run([&] { use(&firstUsed); });
        second.Run([&] { use(&secondUsed); });
        first.Run([] { CoFreeUnusedLibraries(); });
        // The library is still the second apartment's: it goes here.
        const bool held = GetModuleHandleW(BuiltDllPath().c_str()) != nullptr;
        second.Run([] { CoFreeUnusedLibraries(); });
        return firstUsed && secondUsed && held;
    });
    ReleaseActCtx(context);
}

} // namespace
