// A critical section that knows whether it could be initialised, and deletes
// itself only then; and a guard that holds one for a scope.
#pragma once

#include <windows.h>

namespace brindlemoss {

class CriticalSection {
public:
    // Initialising can fail (no memory for its event, on old systems); the
    // owner asks Initialized() and decides what that failure means.
    CriticalSection() noexcept : initialized_(InitializeCriticalSectionAndSpinCount(&section_, 0) != FALSE) {}
    ~CriticalSection()
    {
        if (initialized_) DeleteCriticalSection(&section_);
    }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    bool Initialized() const noexcept { return initialized_; }
    void Enter() noexcept { EnterCriticalSection(&section_); }
    void Leave() noexcept { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
    bool initialized_;
};

class CriticalSectionGuard {
public:
    explicit CriticalSectionGuard(CriticalSection& section) noexcept : section_(section) { section_.Enter(); }
    ~CriticalSectionGuard() { section_.Leave(); }
    CriticalSectionGuard(const CriticalSectionGuard&) = delete;
    CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

private:
    CriticalSection& section_;
};

} // namespace brindlemoss
