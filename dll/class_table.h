// The creatable classes of the library and what each registers, as the
// object map holds them; the server's application identifier and its
// registry script.
#pragma once

#include "object_map.h"
#include "registry_script_runner.h"

ObjectMapEntry* const* ClassTableBegin() noexcept;
ObjectMapEntry* const* ClassTableEnd() noexcept;

// The application identifier, which every registry script may use as
// "APPID" (the module object's common replacement).
const GUID& ServerAppId() noexcept;

// Script 101, which registers the server's application identifier.
extern const RegistryScript kAppIdRegistryScript;
