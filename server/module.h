// The module object: the process-wide count of module locks (live objects,
// class-object references held outside the object map, LockServer locks),
// the module-wide lock and the callbacks run at shut-down.
#pragma once

#include "critical_section.h"

#include <windows.h>

#include <atomic>

class CRegistrar;

class CBrindlemossModule final {
public:
    using TerminationFunction = void (*)(void* argument);

    // Becomes the process's module object (Module()), for the server whose
    // application identifier is `appId`.
    explicit CBrindlemossModule(const GUID& appId) noexcept;
    ~CBrindlemossModule();
    CBrindlemossModule(const CBrindlemossModule&) = delete;
    CBrindlemossModule& operator=(const CBrindlemossModule&) = delete;

    LONG Lock() noexcept;
    LONG Unlock() noexcept;
    LONG GetLockCount() noexcept;
    // The lock that a live object or a class-object reference holds: one
    // module lock, counted apart as well, so that an unbalanced
    // LockServer(FALSE) (a lock count below 0) cannot cancel it out and let
    // the library be unloaded under it.
    LONG LockForObject() noexcept;
    LONG UnlockForObject() noexcept;
    // DllCanUnloadNow's answer: no module lock, and no object that holds one.
    bool CanUnload() noexcept;
    // Adds the variables that every registry script of the library may use:
    // "APPID", the application identifier in registry form.
    HRESULT AddCommonReplacements(CRegistrar& registrar) noexcept;

    // Registers a callback that the module runs when it shuts down, newest
    // first. E_OUTOFMEMORY when no entry can be allocated.
    HRESULT AddTerminationCallback(TerminationFunction function, void* argument) noexcept;

    // The module-wide lock; re-entrant for the thread that holds it.
    brindlemoss::CriticalSection& ModuleWideLock() noexcept { return lock_; }

private:
    struct TerminationEntry {
        TerminationFunction function;
        void* argument;
        TerminationEntry* next;
    };

    // Runs and frees the termination callbacks. Runs once, when the module
    // is destroyed.
    void Term() noexcept;

    // The record's own size once its lock is initialised, 0 before that and
    // after Term: a module of size 0 has nothing to terminate.
    DWORD size_ = 0;
    const GUID& appId_;
    std::atomic<LONG> lockCount_{0};
    std::atomic<LONG> objectLocks_{0};
    TerminationEntry* terminationList_ = nullptr;
    brindlemoss::CriticalSection lock_;
};

// The module object of this library, set when it is constructed.
CBrindlemossModule& Module() noexcept;

// Holds the module-wide lock for a scope.
class ModuleLockGuard : public brindlemoss::CriticalSectionGuard {
public:
    ModuleLockGuard() noexcept : CriticalSectionGuard(Module().ModuleWideLock()) {}
};
