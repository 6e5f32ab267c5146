#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // Tests that run built tools or read the demo folder find them through these.
    setenv("VELMORA_SOURCE_DIR", VELMORA_SOURCE_DIR_DEFAULT, 0);
    setenv("VELMORA_BINARY_DIR", VELMORA_BINARY_DIR_DEFAULT, 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
