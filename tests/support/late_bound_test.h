// A test that calls an object only through IDispatch, as a script host does,
// with the type library registered from the built DLL: the object, a caller
// by name and a scratch folder.
#pragma once

#include "binary_file_instance.h"
#include "late_bound_caller.h"
#include "registered_type_library.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>
#include <wrl/client.h>

#include <optional>

class LateBoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(RegisterBuiltTypeLibrary(), S_OK);
        ASSERT_EQ(CreateBinaryFile(nullptr, IID_IDispatch, reinterpret_cast<void**>(dispatch_.GetAddressOf())),
                  S_OK);
        caller_.emplace(dispatch_);
    }

    Microsoft::WRL::ComPtr<IDispatch> dispatch_;
    std::optional<LateBoundCaller> caller_;
    ScratchFolder folder_;
};
