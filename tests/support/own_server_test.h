// A test with a load of the built DLL of its own, apart from the program's
// (ProcessServer), so that what it does to the module ends with the test:
// one object of it and a scratch folder.
#pragma once

#include "loaded_server.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>
#include <wrl/client.h>

class OwnServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server_.Loaded());
        file_ = server_.New<IBinaryFile>();
        ASSERT_TRUE(file_);
    }

    LoadedServer server_;
    Microsoft::WRL::ComPtr<IBinaryFile> file_;
    ScratchFolder folder_;
};
