// The built DLL loaded as COM loads it, its exports called directly: the
// class object, the module's lock count and unloading.
#include "Brindlemoss.h"
#include "aggregate_controller.h"
#include "late_bound_caller.h"
#include "loaded_server.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <thread>
#include <vector>

using brindlemoss::UniqueBstr;
using Microsoft::WRL::ComPtr;

namespace {

// Drives the DLL's exports directly on a copy loaded for each test, using CanUnloadNow as the
// gauge: S_OK means that nothing counts against unloading, S_FALSE that a reference, a lock or an
// instance still does. The tests take and drop such holds in a fixed order and read the gauge
// between the steps, so moving a Reset changes what a check proves. The load and unload cycles
// stand outside the fixture because they need the module gone between rounds, which a server held
// by the fixture would prevent.
class ClassObject : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use server_ without
    // checking it again.
    void SetUp() override { ASSERT_TRUE(server_.Loaded()); }
    LoadedServer server_;
};

TEST_F(ClassObject, EveryRequestGetsTheOneClassObject)
{
    EXPECT_EQ(server_.CanUnloadNow(), S_OK);
    ComPtr<IClassFactory> first, second;
    ComPtr<IUnknown> third;
    ASSERT_EQ(server_.GetClassObject(CLSID_BinaryFile, IID_IClassFactory, &first), S_OK);
    ASSERT_EQ(server_.GetClassObject(CLSID_BinaryFile, IID_IClassFactory, &second), S_OK);
    ASSERT_EQ(server_.GetClassObject(CLSID_BinaryFile, IID_IUnknown, &third), S_OK);
    EXPECT_EQ(first.Get(), second.Get());
    // COM identity is decided by the IUnknown pointer, so the factory pointer is converted before
    // it is compared with the third one.
    EXPECT_EQ(static_cast<IUnknown*>(first.Get()), third.Get());
    // Kept only to compare addresses after the references are gone; it owns nothing and must not
    // be dereferenced.
    const IClassFactory* const held = first.Get();
    EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
    first.Reset();
    second.Reset();
    // Two of the three references are gone, yet the last one alone still keeps the module locked.
    EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
    third.Reset();
    EXPECT_EQ(server_.CanUnloadNow(), S_OK);

    // Still kept by the map: the next request gets the same object.
    ComPtr<IClassFactory> again;
    ASSERT_EQ(server_.GetClassObject(CLSID_BinaryFile, IID_IClassFactory, &again), S_OK);
    EXPECT_EQ(again.Get(), held);
}

TEST_F(ClassObject, RequestsThatFail)
{
    // A non-null start value shows that the failing call itself cleared the pointer.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(server_.GetClassObject(IID_IBinaryFile, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    // With both an unknown class and a null result pointer, the null pointer decides the error.
    EXPECT_EQ(server_.GetClassObject(IID_IBinaryFile, IID_IClassFactory, nullptr), E_POINTER);
    EXPECT_EQ(server_.GetClassObject(CLSID_BinaryFile, IID_IClassFactory, nullptr), E_POINTER);

    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(server_.GetClassObject(CLSID_BinaryFile, IID_IDispatch, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    // The refused requests must not leave a reference behind on the class object.
    EXPECT_EQ(server_.CanUnloadNow(), S_OK);
}

TEST_F(ClassObject, LockServerCountsLocksAndUnlocks)
{
    ComPtr<IClassFactory> factory = server_.Factory();
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    factory.Reset();
    // No factory pointer is held any more, so only the two locks can cause this answer.
    EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
    // The unlocks go through a newly fetched pointer: the count belongs to the module, not to the
    // reference that took the lock.
    factory = server_.Factory();
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    factory.Reset();
    EXPECT_EQ(server_.CanUnloadNow(), S_OK);

    // An unlock without a lock goes below zero: a negative count is not 0.
    server_.Factory()->LockServer(FALSE);
    EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
    server_.Factory()->LockServer(TRUE);
    EXPECT_EQ(server_.CanUnloadNow(), S_OK);
}

TEST_F(ClassObject, AnUnbalancedUnlockCannotLetTheLibraryGoUnderALiveObject)
{
    // With the count at -1, one live object or class-object reference
    // would bring it to 0: COM would free the library under it.
    ComPtr<IClassFactory> factory = server_.Factory();
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
    ComPtr<IBinaryFile> file;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IBinaryFile, reinterpret_cast<void**>(file.GetAddressOf())), S_OK);
    factory.Reset();
    EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
    file.Reset();
    EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);

    factory = server_.Factory();
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
    factory.Reset();
    // Two unlocks without a lock, and nothing alive: the count is -2.
    EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
    server_.Factory()->LockServer(TRUE);
    server_.Factory()->LockServer(TRUE);
    EXPECT_EQ(server_.CanUnloadNow(), S_OK);
}

TEST_F(ClassObject, LiveInstancesKeepTheModuleLocked)
{
    ComPtr<IBinaryFile> file;
    ASSERT_EQ(server_.Factory()->CreateInstance(nullptr, IID_IBinaryFile, reinterpret_cast<void**>(file.GetAddressOf())),
              S_OK);
    // The factory used for creation was a temporary, so the instance alone holds the module.
    EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
    ScratchFolder folder;
    UniqueBstr name = MakeBstr(folder / L"x.txt");
    UniqueBstr text = MakeBstr(L"hi");
    EXPECT_EQ(file->WriteString(name.get(), text.get(), UTIL_ENCODE_TYPE_UTF8), S_OK);
    file.Reset();
    EXPECT_EQ(server_.CanUnloadNow(), S_OK);
}

TEST_F(ClassObject, CreateInstanceAndAggregation)
{
    ComPtr<IClassFactory> factory = server_.Factory();
    Controller controller;
    void* object = reinterpret_cast<void*>(1);
    // An object created inside an outer one may be asked only for IUnknown at first; any other
    // interface is refused, and the result is cleared.
    EXPECT_EQ(factory->CreateInstance(controller.Identity(), IID_IDispatch, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
    factory.Reset();
    // Also shows that the refused creations left no instance alive.
    EXPECT_EQ(server_.CanUnloadNow(), S_OK);

    ASSERT_EQ(controller.MakeInner(server_.Factory().Get()), S_OK);
    EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
    ComPtr<IBinaryFile> file;
    ASSERT_EQ(controller.QueryInterface(IID_IBinaryFile, reinterpret_cast<void**>(file.GetAddressOf())), S_OK);
    ASSERT_TRUE(file);
    // This pointer leads into the inner object, so it has to go before the inner object is
    // released.
    file.Reset();
    EXPECT_EQ(controller.ReleaseInner(), 0u);
    EXPECT_EQ(server_.CanUnloadNow(), S_OK);
}

TEST_F(ClassObject, ConcurrentFirstRequestsGetTheSameClassObject)
{
    constexpr int kThreads = 16;
    // Both vectors get their full size before any thread starts, so each thread writes only its
    // own element and needs no lock.
    std::vector<ComPtr<IUnknown>> factories(kThreads);
    std::vector<HRESULT> results(kThreads, E_FAIL);
    std::vector<std::thread> threads;
    // A manual-reset event lets all the waiting threads through at once; an auto-reset one would
    // release a single thread and leave the joins below waiting.
    const brindlemoss::UniqueHandle start(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(start);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            WaitForSingleObject(start.get(), INFINITE);
            results[t] = server_.GetClassObject(CLSID_BinaryFile, IID_IClassFactory,
                                                reinterpret_cast<void**>(factories[t].GetAddressOf()));
        });
    }
    SetEvent(start.get());
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(results[t], S_OK);
        EXPECT_EQ(factories[t], factories[0]);
    }
    EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
    factories.clear();
    EXPECT_EQ(server_.CanUnloadNow(), S_OK);
}

TEST(ServerLifetime, LoadAndUnloadCyclesReleaseAndReloadTheTypeInformation)
{
    // Created before the first load and kept beyond the last unload, so that it can see the count
    // return to 0.
    const TypeInfoReferencesTaken references;
    ASSERT_TRUE(references.Counting());

    ScratchFolder folder;
    UniqueBstr name = MakeBstr(folder / L"cycle.txt");
    constexpr int kCycles = 200;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE(cycle);
        LoadedServer server;
        ASSERT_TRUE(server.Loaded());
        ComPtr<IDispatch> dispatch;
        ASSERT_EQ(server.Factory()->CreateInstance(nullptr, IID_IDispatch,
                                                    reinterpret_cast<void**>(dispatch.GetAddressOf())),
                  S_OK);
        {
            // The caller takes over the only instance pointer, and this block ends its life before
            // CanUnloadNow is asked.
            LateBoundCaller late(std::move(dispatch));
            DISPID id = 0;
            ASSERT_EQ(late.IdOf(L"WriteString", &id), S_OK);
            ASSERT_EQ(id, 3);
            // The kept type information holds one reference more while loaded.
            EXPECT_EQ(references.Taken(), 1);

            const UniqueBstr text = MakeBstr(std::to_wstring(cycle));
            ASSERT_EQ(late.Invoke(id, {BstrArgument(name.get()), BstrArgument(text.get())}), S_OK);
        }
        EXPECT_EQ(server.CanUnloadNow(), S_OK);
    }
    // Unloading ran the module's termination callback each time.
    EXPECT_EQ(references.Taken(), 0);
    EXPECT_EQ(GetModuleHandleW(BuiltDllPath().c_str()), nullptr);
    // The cycles run from 0 to 199 and each write replaces the file, so only the last number
    // remains, behind the UTF-8 mark that a call without a type argument writes.
    EXPECT_EQ(ReadFileBytes(folder / L"cycle.txt"), Bytes({0xEF, 0xBB, 0xBF, '1', '9', '9'}));
}

} // namespace
