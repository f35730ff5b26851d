// The creatable classes of the library and what each registers, as the
// object map holds them; and the application identifier's registry script.
#pragma once

#include "object_map.h"
#include "registry_script_runner.h"

ObjectMapEntry* const* ClassTableBegin() noexcept;
ObjectMapEntry* const* ClassTableEnd() noexcept;

// Script 101, which registers the server's application identifier.
extern const RegistryScript kAppIdRegistryScript;
