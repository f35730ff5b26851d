#include "class_table.h"

#include "Brindlemoss.h"
#include "binary_file.h"
#include "module_state.h"
#include "registry_script_runner.h"
#include "resource_ids.h"

#include <iterator>

namespace {

HRESULT UpdateBinaryFileRegistry(BOOL registering, HKEY classesRoot)
{
    return RunRegistryScript(BaseModule().Instance(), IDR_BINARYFILE_REGISTRY_SCRIPT, registering != FALSE,
                             classesRoot);
}

ObjectMapEntry g_binaryFileEntry{
    &CLSID_BinaryFile, &UpdateBinaryFileRegistry, &CreateClassObject, &CreateBinaryFileObject, {nullptr},
};
ObjectMapEntry* const g_classTable[] = {&g_binaryFileEntry};

} // namespace

const GUID& ServerAppId() noexcept { return APPID_Brindlemoss; }

ObjectMapEntry* const* ClassTableBegin() noexcept { return std::begin(g_classTable); }
ObjectMapEntry* const* ClassTableEnd() noexcept { return std::end(g_classTable); }
