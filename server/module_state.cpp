// The library's static objects, constructed in this order at load (before
// DllMain) and destroyed in the reverse order when it is detached: the base
// record, the object map, the module object. Module() lives here so that
// every user of the module pulls them all in.
#include "binary_file.h"
#include "module.h"
#include "object_map.h"
#include "registration.h"

#include <iterator>

#if defined(__GLIBCXX__)
namespace __gnu_cxx {
void __freeres() noexcept;
}
#endif

namespace {

// The C++ runtime linked into the library allocates an arena at load for
// exceptions thrown when memory runs out, and never frees it: every load and
// unload of the library (a host's CoFreeUnusedLibraries, say) would leave
// some 75 KiB of committed memory behind. Constructed before the library's
// other static objects, this is destroyed after them, when nothing can throw
// any more.
struct RuntimeArenaRelease {
    RuntimeArenaRelease() noexcept {}
    ~RuntimeArenaRelease()
    {
#if defined(__GLIBCXX__)
        __gnu_cxx::__freeres();
#endif
    }
};
RuntimeArenaRelease g_runtimeArenaRelease;

bool g_startupFailed = false;
CBrindlemossModule* g_module = nullptr;

const void* NoCategories() noexcept { return nullptr; }

CBaseModule g_baseModule;

ObjectMapEntry g_binaryFileEntry{
    &CLSID_BinaryFile, &UpdateBinaryFileRegistry, &CreateClassObject, &CreateBinaryFileObject, {nullptr},
    &NoCategories,
};
ObjectMapEntry* const g_entries[] = {&g_binaryFileEntry};
CObjectMap g_objectMap(g_baseModule.Instance(), std::begin(g_entries), std::end(g_entries));

CBrindlemossModule g_brindlemossModule;

} // namespace

void ReportStartupFailure() noexcept { g_startupFailed = true; }
bool StartupFailed() noexcept { return g_startupFailed; }

CBaseModule& BaseModule() noexcept { return g_baseModule; }
CObjectMap& ObjectMap() noexcept { return g_objectMap; }

void SetModule(CBrindlemossModule* module) noexcept { g_module = module; }
CBrindlemossModule& Module() noexcept { return *g_module; }
