// The base record: the library's own module handle, from which registration
// finds the library's file, and a critical section of its own.
#pragma once

#include "critical_section.h"

#include <windows.h>

class CBaseModule {
public:
    CBaseModule() noexcept;
    CBaseModule(const CBaseModule&) = delete;
    CBaseModule& operator=(const CBaseModule&) = delete;

    HINSTANCE Instance() const noexcept { return instance_; }

private:
    HINSTANCE instance_;
    // Entered by nothing; kept because a failure to initialise it fails the load.
    brindlemoss::CriticalSection resourceLock_;
};
