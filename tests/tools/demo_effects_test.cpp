// The demo's effect pictures have the sizes the transitions and weather commands rely on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/dib.h"
#include "tests/platform/temp_folder.h"

namespace {

TEST(DemoEffects, EveryPictureDecodesAtTheSizeItsUserExpects) {
    const auto tool =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "velmora-demo-effects";
    ASSERT_TRUE(std::filesystem::exists(tool)) << tool;
    platform::testing::TempFolder out;
    const std::string command = "'" + tool.string() + "' '" + out.path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    struct Case {
        const char* name;
        int width, height;
        int frames;
        bool alphaVaries;  // between the corner and the middle of the last frame
    } cases[] = {
        // Rule masks must cover the screen exactly, gradients may be of any size.
        {"rule_diagonal.bmp", 1024, 768, 1, false},
        {"rule_iris.bmp", 1024, 768, 1, false},
        {"rule_blinds.bmp", 1024, 768, 1, false},
        {"grad_side.bmp", 256, 768, 1, false},
        {"grad_edge.bmp", 1024, 192, 1, false},
        {"pattern.bmp", 8 * 64, 64, 8, true},
        {"雪.bmp", 32, 32, 1, false},
        {"雪2.bmp", 24, 24, 1, false},
        {"雪3.bmp", 16, 16, 1, false},
        // The leaf command sets frames of 80 x 64 (6), 80 x 80 (8) and 112 x 48 (8).
        {"chaha00.bmp", 80 * 6, 64, 6, true},
        {"chaha01.bmp", 80 * 8, 80, 8, true},
        {"chaha02.bmp", 112 * 8, 48, 8, true},
    };
    for (const Case& c : cases) {
        std::ifstream in(out.path() / c.name, std::ios::binary);
        const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
        CDIB dib;
        ASSERT_EQ(dib.Decode(file.data(), file.size(), 1), 0) << c.name;
        EXPECT_EQ(dib.GetWidth(), c.width) << c.name;
        EXPECT_EQ(dib.GetHeight(), c.height) << c.name;
        const CAlphaPlane& a = dib.GetAlpha();
        const int lastMiddle = c.width - c.width / c.frames / 2;
        EXPECT_EQ(a.GetRow(0)[0] != a.GetRow(c.height / 2)[lastMiddle], c.alphaVaries) << c.name;
    }
}

}  // namespace
