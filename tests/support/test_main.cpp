// Every test thread is a single-threaded apartment, as a script host's is.
#include "apartment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const Apartment apartment;
    if (!apartment.Entered()) return 2;
    return RUN_ALL_TESTS();
}
