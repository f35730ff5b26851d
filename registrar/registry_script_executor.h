// Carrying out one root block of a read script against the registry.
#pragma once

#include "registry_script.h"

namespace brindlemoss {

// Writes the block's keys and values. On a failure the block is run again
// for unregistration, which removes whichever of its entries exist, and the
// first failure is returned.
HRESULT RegisterScriptRoot(const ScriptRoot& root) noexcept;

// Removes the block's values and the keys that are left without subkeys,
// except those marked NoRemove; a missing key is skipped with its block.
HRESULT UnregisterScriptRoot(const ScriptRoot& root) noexcept;

} // namespace brindlemoss
