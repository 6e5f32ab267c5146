#pragma once
// Where the build put the programs, for the tests that run a built tool.

#include <cstdlib>
#include <filesystem>

namespace test_support {

// The build folder: from the environment, else the folder above this test program's bin/.
inline std::filesystem::path BinaryDir() {
    if (const char* dir = std::getenv("VELMORA_BINARY_DIR"))
        return dir;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

}  // namespace test_support
