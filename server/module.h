// The module object: the process-wide count of module locks (live objects,
// class-object references held outside the object map, LockServer locks),
// the module-wide lock and the callbacks run at shut-down.
#pragma once

#include <windows.h>

#include <atomic>

class CRegistrar;

class CBrindlemossModule {
public:
    using TerminationFunction = void (*)(void* argument);

    CBrindlemossModule() noexcept;
    virtual ~CBrindlemossModule();
    CBrindlemossModule(const CBrindlemossModule&) = delete;
    CBrindlemossModule& operator=(const CBrindlemossModule&) = delete;

    virtual LONG Lock() noexcept;
    virtual LONG Unlock() noexcept;
    virtual LONG GetLockCount() noexcept;
    // Adds the variables that every registry script of the library may use:
    // "APPID", the application identifier in registry form.
    virtual HRESULT AddCommonReplacements(CRegistrar& registrar) noexcept;

    // Registers a callback that the module runs when it shuts down, newest
    // first. E_OUTOFMEMORY when no entry can be allocated.
    HRESULT AddTerminationCallback(TerminationFunction function, void* argument) noexcept;

    // Runs and frees the termination callbacks, then deletes the module-wide
    // lock. Runs once; the destructor calls it.
    void Term() noexcept;

    // The module-wide lock; re-entrant for the thread that holds it.
    void EnterLock() noexcept { EnterCriticalSection(&lock_); }
    void LeaveLock() noexcept { LeaveCriticalSection(&lock_); }

private:
    struct TerminationEntry {
        TerminationFunction function;
        void* argument;
        TerminationEntry* next;
    };

    DWORD size_ = 0;
    std::atomic<LONG> lockCount_{0};
    TerminationEntry* terminationList_ = nullptr;
    CRITICAL_SECTION lock_;
};

// The module object of this library, set when it is constructed.
CBrindlemossModule& Module() noexcept;
void SetModule(CBrindlemossModule* module) noexcept;

// Holds the module-wide lock for a scope.
class ModuleLockGuard {
public:
    ModuleLockGuard() noexcept { Module().EnterLock(); }
    ~ModuleLockGuard() { Module().LeaveLock(); }
    ModuleLockGuard(const ModuleLockGuard&) = delete;
    ModuleLockGuard& operator=(const ModuleLockGuard&) = delete;
};
