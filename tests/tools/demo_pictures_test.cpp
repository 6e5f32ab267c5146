// The demo's picture generator writes one picture of each variant, all of which the game reads.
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

// Runs the picture generator into a temporary folder, then reads each listed file back and decodes
// it with CDIB. Each table row holds what the decoded picture must show, so a change to the
// generator's pictures needs a matching change here.
TEST(DemoPictures, EveryPictureDecodesWithItsAlpha) {
    // The tool is built beside the test programs.
    const auto tool =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "velmora-demo-pictures";
    ASSERT_TRUE(std::filesystem::exists(tool)) << tool;
    platform::testing::TempFolder out;
    const std::string command = "'" + tool.string() + "' '" + out.path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    struct Case {
        const char* name;
        int isBmp;
        int hasAlpha;
        bool planeVaries;  // the plane holds the picture's fall-off, not one value
    } cases[] = {
        {"bmp24.bmp", 1, 0, false},         {"bmp24_alpha.bmp", 1, 1, true},
        {"bmp32.bmp", 1, 1, true},          {"png_rgb.png", 0, 1, false},
        {"png_rgba.png", 0, 1, true},       {"png_rgb16.png", 0, 1, false},
        {"png_grey.png", 0, 1, false},      {"png_grey4.png", 0, 1, false},
        {"png_grey_alpha.png", 0, 1, true}, {"png_palette.png", 0, 1, false},
        {"png_palette4.png", 0, 1, false},  {"png_interlaced.png", 0, 1, true},
    };
    for (const Case& c : cases) {
        std::ifstream in(out.path() / c.name, std::ios::binary);
        const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
        CDIB dib;
        // A failed decode ends the test, since the checks below read the decoded picture.
        ASSERT_EQ(dib.Decode(file.data(), file.size(), c.isBmp), 0) << c.name;
        EXPECT_EQ(dib.GetWidth(), 301) << c.name;
        EXPECT_EQ(dib.GetHeight(), 201) << c.name;
        EXPECT_EQ(dib.HasAlpha(), c.hasAlpha) << c.name;
        const CAlphaPlane& a = dib.GetAlpha();
        // In a 301 x 201 picture, column 150 of row 100 is the exact centre, so this compares a
        // corner with the middle. bmp24.bmp is read here too, so its plane must be readable and
        // even although HasAlpha is 0.
        EXPECT_EQ(a.GetRow(0)[0] != a.GetRow(100)[150], c.planeVaries) << c.name;
    }
}

}  // namespace
