// The library's static objects, constructed in this order at load and
// destroyed in the reverse order when it is detached. Module() lives here
// so that every user of the module pulls these objects in.
#include "module.h"

namespace {
CBrindlemossModule* g_module = nullptr;
} // namespace

void SetModule(CBrindlemossModule* module) noexcept { g_module = module; }

CBrindlemossModule& Module() noexcept { return *g_module; }

namespace {
CBrindlemossModule g_brindlemossModule;
} // namespace
