// The library's static objects: the base record and the object map (the
// module object is reached through Module()).
#pragma once

#include "base_module.h"
#include "object_map.h"

CBaseModule& BaseModule() noexcept;
CObjectMap& ObjectMap() noexcept;
