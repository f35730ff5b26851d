#include "class_table.h"

#include "Brindlemoss.h"
#include "binary_file.h"
#include "module_state.h"
#include "resource_ids.h"

#include <iterator>

namespace {

// Script 101 receives "APPID" here and again from the module's common
// replacements; the first one added is the one used, and both are the same.
constexpr ScriptVariable kAppIdVariables[] = {{L"APPID", &APPID_Brindlemoss}};

HRESULT UpdateBinaryFileRegistry(BOOL registering)
{
    static constexpr RegistryScript kScript{IDR_BINARYFILE_REGISTRY_SCRIPT, nullptr, 0};
    return RunRegistryScript(BaseModule().Instance(), kScript, registering != FALSE);
}

ObjectMapEntry g_binaryFileEntry{
    &CLSID_BinaryFile, &UpdateBinaryFileRegistry, &CreateClassObject, &CreateBinaryFileObject, {nullptr},
};
ObjectMapEntry* const g_classTable[] = {&g_binaryFileEntry};

} // namespace

const RegistryScript kAppIdRegistryScript{IDR_APPID_REGISTRY_SCRIPT, kAppIdVariables, std::size(kAppIdVariables)};

const GUID& ServerAppId() noexcept { return APPID_Brindlemoss; }

ObjectMapEntry* const* ClassTableBegin() noexcept { return std::begin(g_classTable); }
ObjectMapEntry* const* ClassTableEnd() noexcept { return std::end(g_classTable); }
