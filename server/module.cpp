#include "module.h"

#include "object_map.h"
#include "registrar.h"
#include "registry_script_runner.h"

#include "Brindlemoss.h"

#include <new>

CBrindlemossModule::CBrindlemossModule() noexcept
{
    SetModule(this);
    if (!InitializeCriticalSectionAndSpinCount(&lock_, 0)) {
        ReportStartupFailure();
        return;
    }
    size_ = sizeof(*this);
}

CBrindlemossModule::~CBrindlemossModule() { Term(); }

LONG CBrindlemossModule::Lock() noexcept { return ++lockCount_; }

LONG CBrindlemossModule::Unlock() noexcept { return --lockCount_; }

LONG CBrindlemossModule::GetLockCount() noexcept { return lockCount_.load(std::memory_order_relaxed); }

HRESULT CBrindlemossModule::AddCommonReplacements(CRegistrar& registrar) noexcept
{
    return registrar.AddReplacement(L"APPID", RegistryForm(APPID_Brindlemoss).text);
}

HRESULT CBrindlemossModule::AddTerminationCallback(TerminationFunction function, void* argument) noexcept
{
    auto* entry = new (std::nothrow) TerminationEntry{function, argument, nullptr};
    if (!entry) return E_OUTOFMEMORY;
    EnterLock();
    entry->next = terminationList_;
    terminationList_ = entry;
    LeaveLock();
    return S_OK;
}

void CBrindlemossModule::Term() noexcept
{
    if (size_ == 0) return;
    while (TerminationEntry* entry = terminationList_) {
        terminationList_ = entry->next;
        entry->function(entry->argument);
        delete entry;
    }
    DeleteCriticalSection(&lock_);
    size_ = 0;
}
