#include "module.h"

#include "registrar.h"
#include "startup_failure.h"

#include "guid_text.h"

#include <new>

namespace {
CBrindlemossModule* g_module = nullptr;
} // namespace

CBrindlemossModule& Module() noexcept { return *g_module; }

CBrindlemossModule::CBrindlemossModule(const GUID& appId) noexcept : appId_(appId)
{
    g_module = this;
    if (!lock_.Initialized()) {
        ReportStartupFailure();
        return;
    }
    // Set only after the lock check, so Term does nothing for a module whose lock failed.
    size_ = sizeof(*this);
}

CBrindlemossModule::~CBrindlemossModule() { Term(); }

LONG CBrindlemossModule::Lock() noexcept { return ++lockCount_; }

LONG CBrindlemossModule::Unlock() noexcept { return --lockCount_; }

LONG CBrindlemossModule::GetLockCount() noexcept { return lockCount_.load(std::memory_order_relaxed); }

LONG CBrindlemossModule::LockForObject() noexcept
{
    ++objectLocks_;
    return Lock();
}

LONG CBrindlemossModule::UnlockForObject() noexcept
{
    const LONG count = Unlock();
    --objectLocks_;
    return count;
}

bool CBrindlemossModule::CanUnload() noexcept
{
    return objectLocks_.load(std::memory_order_acquire) == 0 && GetLockCount() == 0;
}

HRESULT CBrindlemossModule::AddCommonReplacements(CRegistrar& registrar) noexcept
{
    return registrar.AddReplacement(L"APPID", brindlemoss::RegistryForm(appId_).text);
}

HRESULT CBrindlemossModule::AddTerminationCallback(TerminationFunction function, void* argument) noexcept
{
    // Allocated before the lock is taken, so a failure returns without touching the list and the
    // lock covers just the two pointer writes.
    auto* entry = new (std::nothrow) TerminationEntry{function, argument, nullptr};
    if (!entry) return E_OUTOFMEMORY;
    brindlemoss::CriticalSectionGuard guard(lock_);
    entry->next = terminationList_;
    terminationList_ = entry;
    return S_OK;
}

void CBrindlemossModule::Term() noexcept
{
    if (size_ == 0) return;
    while (TerminationEntry* entry = terminationList_) {
        // Unlinked before the call, so a callback that registers another leaves a consistent list,
        // and the loop runs the new entry next.
        terminationList_ = entry->next;
        entry->function(entry->argument);
        delete entry;
    }
    size_ = 0;
}
