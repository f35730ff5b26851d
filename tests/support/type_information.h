// The project's owners of what type information lends out, each filled as
// it is made: a failed call leaves it empty, with a test failure.
#pragma once

#include "unique_resource.h"

#include <gtest/gtest.h>

struct TypeAttributes : brindlemoss::UniqueTypeAttr {
    explicit TypeAttributes(ITypeInfo* info) : brindlemoss::UniqueTypeAttr(info)
    {
        EXPECT_EQ(S_OK, info->GetTypeAttr(put()));
    }
};

struct LibraryAttributes : brindlemoss::UniqueLibAttr {
    explicit LibraryAttributes(ITypeLib* library) : brindlemoss::UniqueLibAttr(library)
    {
        EXPECT_EQ(S_OK, library->GetLibAttr(put()));
    }
};
