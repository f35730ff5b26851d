// The library's static objects, constructed in this order at load (before
// DllMain) and destroyed in the reverse order when it is detached: the base
// record, the object map, the module object.
#include "module_state.h"

#include "class_table.h"
#include "module.h"
#include "portability.h"

namespace {

// The C++ runtime linked into the library allocates an arena at load for
// exceptions thrown when memory runs out, and never frees it: every load and
// unload of the library (a host's CoFreeUnusedLibraries, say) would leave
// some 75 KiB of committed memory behind. Constructed before the library's
// other static objects, this is destroyed after them, when nothing can throw
// any more.
struct RuntimeArenaRelease {
    RuntimeArenaRelease() noexcept {}
    ~RuntimeArenaRelease() { brindlemoss::ReleaseRuntimeArena(); }
};
RuntimeArenaRelease g_runtimeArenaRelease;

CBaseModule g_baseModule;
CObjectMap g_objectMap(g_baseModule.Instance(), ClassTableBegin(), ClassTableEnd());
CBrindlemossModule g_brindlemossModule(ServerAppId());

} // namespace

CBaseModule& BaseModule() noexcept { return g_baseModule; }
CObjectMap& ObjectMap() noexcept { return g_objectMap; }
