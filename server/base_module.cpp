/*
 * Takes the module handle from the linker's image base, needing no DllMain argument.
 */
#include "base_module.h"

#include "startup_failure.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

CBaseModule::CBaseModule() noexcept : instance_(reinterpret_cast<HINSTANCE>(&__ImageBase))
{
    if (!resourceLock_.Initialized()) ReportStartupFailure();
}
