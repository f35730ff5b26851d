// Fill in one type of the library each, from its description.
#pragma once

#include "type_library_description.h"

#include <oaidl.h>

namespace brindlemoss::typelib_generator {

void WriteEnumeration(ICreateTypeInfo* type, const type_library::EnumDescription& description);

// `encodeType` is the enumeration that the methods' encoding parameter refers to.
void WriteInterface(ICreateTypeInfo* type, const type_library::InterfaceDescription& description,
    ICreateTypeInfo* encodeType);

// `implemented` is the class's one interface.
void WriteClass(ICreateTypeInfo* type, const type_library::ClassDescription& description,
    ICreateTypeInfo* implemented);

} // namespace brindlemoss::typelib_generator
