// The creatable classes of the library and what each registers, as the
// object map holds them, and the server's application identifier.
#pragma once

#include "object_map.h"

ObjectMapEntry* const* ClassTableBegin() noexcept;
ObjectMapEntry* const* ClassTableEnd() noexcept;

// The application identifier, which every registry script may use as
// "APPID" (the module object's common replacement).
const GUID& ServerAppId() noexcept;
