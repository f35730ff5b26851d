// The built DLL loaded as COM loads it, its exports called directly: the
// class object, the module's lock count and unloading.
#include "Brindlemoss.h"
#include "loaded_server.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <thread>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

class ClassObject : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.Loaded()); }
    LoadedServer server_;
};

TEST_F(ClassObject, EveryRequestGetsTheOneClassObject)
{
    EXPECT_EQ(server_.CanUnloadNow(), S_OK);
    IClassFactory* first = nullptr;
    IClassFactory* second = nullptr;
    IUnknown* third = nullptr;
    ASSERT_EQ(server_.GetClassObject(CLSID_BinaryFile, IID_IClassFactory, reinterpret_cast<void**>(&first)), S_OK);
    ASSERT_EQ(server_.GetClassObject(CLSID_BinaryFile, IID_IClassFactory, reinterpret_cast<void**>(&second)), S_OK);
    ASSERT_EQ(server_.GetClassObject(CLSID_BinaryFile, IID_IUnknown, reinterpret_cast<void**>(&third)), S_OK);
    EXPECT_EQ(first, second);
    EXPECT_EQ(static_cast<IUnknown*>(first), third);
    EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
    first->Release();
    second->Release();
    EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
    third->Release();
    EXPECT_EQ(server_.CanUnloadNow(), S_OK);

    // Still kept by the map: the next request gets the same object.
    IClassFactory* again = nullptr;
    ASSERT_EQ(server_.GetClassObject(CLSID_BinaryFile, IID_IClassFactory, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again, first);
    again->Release();
}

TEST_F(ClassObject, RequestsThatFail)
{
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(server_.GetClassObject(IID_IBinaryFile, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(server_.GetClassObject(IID_IBinaryFile, IID_IClassFactory, nullptr), E_POINTER);
    EXPECT_EQ(server_.GetClassObject(CLSID_BinaryFile, IID_IClassFactory, nullptr), E_POINTER);

    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(server_.GetClassObject(CLSID_BinaryFile, IID_IDispatch, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(server_.CanUnloadNow(), S_OK);
}

TEST_F(ClassObject, LockServerCountsLocksAndUnlocks)
{
    ComPtr<IClassFactory> factory = server_.Factory();
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    factory.Reset();
    EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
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

TEST_F(ClassObject, LiveInstancesKeepTheModuleLocked)
{
    ComPtr<IBinaryFile> file;
    ASSERT_EQ(server_.Factory()->CreateInstance(nullptr, IID_IBinaryFile, reinterpret_cast<void**>(file.GetAddressOf())),
              S_OK);
    EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
    ScratchFolder folder;
    brindlemoss::UniqueBstr name = MakeBstr(folder / L"x.txt");
    brindlemoss::UniqueBstr text = MakeBstr(L"hi");
    EXPECT_EQ(file->WriteString(name.get(), text.get(), UTIL_ENCODE_TYPE_UTF8), S_OK);
    file.Reset();
    EXPECT_EQ(server_.CanUnloadNow(), S_OK);
}

// A controlling object that keeps its inner object alive while it lives.
class Controller final : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** result) override
    {
        if (InlineIsEqualGUID(iid, IID_IUnknown)) {
            *result = this;
            return S_OK;
        }
        return inner ? inner->QueryInterface(iid, result) : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    IUnknown* inner = nullptr;
};

TEST_F(ClassObject, CreateInstanceAndAggregation)
{
    ComPtr<IClassFactory> factory = server_.Factory();
    Controller controller;
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(&controller, IID_IDispatch, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
    factory.Reset();
    EXPECT_EQ(server_.CanUnloadNow(), S_OK);

    ASSERT_EQ(server_.Factory()->CreateInstance(&controller, IID_IUnknown, reinterpret_cast<void**>(&controller.inner)),
              S_OK);
    EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
    IBinaryFile* file = nullptr;
    ASSERT_EQ(controller.QueryInterface(IID_IBinaryFile, reinterpret_cast<void**>(&file)), S_OK);
    ASSERT_NE(file, nullptr);
    file->Release();
    EXPECT_EQ(controller.inner->Release(), 0u);
    EXPECT_EQ(server_.CanUnloadNow(), S_OK);
}

TEST_F(ClassObject, ConcurrentFirstRequestsGetTheSameClassObject)
{
    constexpr int kThreads = 16;
    std::vector<IUnknown*> factories(kThreads, nullptr);
    std::vector<HRESULT> results(kThreads, E_FAIL);
    std::vector<std::thread> threads;
    HANDLE start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            WaitForSingleObject(start, INFINITE);
            results[t] = server_.GetClassObject(CLSID_BinaryFile, IID_IClassFactory,
                                                reinterpret_cast<void**>(&factories[t]));
        });
    }
    SetEvent(start);
    for (auto& thread : threads) thread.join();
    CloseHandle(start);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(results[t], S_OK);
        EXPECT_EQ(factories[t], factories[0]);
    }
    EXPECT_EQ(server_.CanUnloadNow(), S_FALSE);
    for (IUnknown* factory : factories) {
        if (factory) factory->Release();
    }
    EXPECT_EQ(server_.CanUnloadNow(), S_OK);
}

TEST(ServerLifetime, LoadAndUnloadCyclesReleaseAndReloadTheTypeInformation)
{
    ASSERT_EQ(RegisterBuiltTypeLibrary(), S_OK);
    ComPtr<ITypeLib> library;
    ASSERT_EQ(LoadRegTypeLib(LIBID_BrindlemossLib, 1, 0, 0, &library), S_OK);
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(library->GetTypeInfoOfGuid(IID_IBinaryFile, &info), S_OK);
    const ULONG references = TypeInfoReferences(info.Get());

    ScratchFolder folder;
    brindlemoss::UniqueBstr name = MakeBstr(folder / L"cycle.txt");
    constexpr int kCycles = 200;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE(cycle);
        LoadedServer server;
        ASSERT_TRUE(server.Loaded());
        ComPtr<IDispatch> dispatch;
        ASSERT_EQ(server.Factory()->CreateInstance(nullptr, IID_IDispatch,
                                                    reinterpret_cast<void**>(dispatch.GetAddressOf())),
                  S_OK);
        LPOLESTR names[] = {const_cast<LPOLESTR>(L"WriteString")};
        DISPID id = 0;
        ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        ASSERT_EQ(id, 3);
        // The kept type information holds one reference more while loaded.
        EXPECT_EQ(TypeInfoReferences(info.Get()), references + 1);

        VARIANT arguments[2];
        arguments[0].vt = VT_BSTR;
        arguments[0].bstrVal = SysAllocString(std::to_wstring(cycle).c_str());
        arguments[1].vt = VT_BSTR;
        arguments[1].bstrVal = name.get();
        DISPPARAMS parameters{arguments, nullptr, 2, 0};
        ASSERT_EQ(dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr), S_OK);
        SysFreeString(arguments[0].bstrVal);
        dispatch.Reset();
        EXPECT_EQ(server.CanUnloadNow(), S_OK);
    }
    // Unloading ran the module's termination callback each time.
    EXPECT_EQ(TypeInfoReferences(info.Get()), references);
    EXPECT_EQ(GetModuleHandleW(BuiltDllPath().c_str()), nullptr);
    EXPECT_EQ(ReadFileBytes(folder / L"cycle.txt"), Bytes({0xEF, 0xBB, 0xBF, '1', '9', '9'}));
}

} // namespace
