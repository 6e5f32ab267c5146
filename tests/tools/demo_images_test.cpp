// The demo's scene pictures decode with the sizes and alpha the scripts rely on, and the eye
// animation's definition is a whole record naming its sheet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/dib.h"
#include "tests/platform/temp_folder.h"

namespace {

// A file that cannot be opened gives an empty vector, which the callers' decode or size checks
// then report.
std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

int RunTool(const std::string& kind, const std::filesystem::path& out) {
    // The tool is expected beside the test program, in the same folder. The quotes below keep
    // paths with spaces whole, and 0 means that the tool ran and succeeded.
    const auto tool =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "velmora-demo-images";
    const std::string command = "'" + tool.string() + "' " + kind + " '" + out.string() + "'";
    return std::system(command.c_str());
}

TEST(DemoImages, ScenePicturesHaveTheirSizesAndCharactersTheirSoftEdges) {
    platform::testing::TempFolder out;
    ASSERT_EQ(RunTool("gra", out.path()), 0);
    struct Case {
        const char* name;
        int width, height;
        bool softEdge;  // transparent corners, opaque middle, a plane that fades between
    } cases[] = {
        {"bg_room.bmp", 1024, 768, false},   {"bg_sky.png", 1024, 768, false},
        {"ev_garden.bmp", 1024, 768, false}, {"chara_a.bmp", 300, 600, true},
        {"chara_b.png", 300, 600, true},     {"eyes_a.bmp", 320, 24, false},
        {"mouth_smile.bmp", 40, 16, false},  {"star1.bmp", 64, 64, true},
        {"hl_garden.bmp", 1024, 768, false},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = ReadAll(out.path() / c.name);
        CDIB dib;
        const bool png = std::string(c.name).ends_with(".png");
        // The second argument follows the file type, 0 for png and 1 for bmp. A failed decode ends
        // the test, as the checks below need a picture.
        ASSERT_EQ(dib.Decode(file.data(), file.size(), png ? 0 : 1), 0) << c.name;
        EXPECT_EQ(dib.GetWidth(), c.width) << c.name;
        EXPECT_EQ(dib.GetHeight(), c.height) << c.name;
        if (c.softEdge) {
            const CAlphaPlane& a = dib.GetAlpha();
            EXPECT_EQ(a.GetRow(0)[0], 0) << c.name;
            // For chara_a.bmp, 300 x 600, this is column 150 of row 300.
            EXPECT_EQ(a.GetRow(c.height / 2)[c.width / 2], 255) << c.name;
        }
    }
}

TEST(DemoImages, TheEyeDefinitionIsOneRecordNamingItsSheet) {
    platform::testing::TempFolder out;
    ASSERT_EQ(RunTool("dat", out.path()), 0);
    const std::vector<uint8_t> def = ReadAll(out.path() / "eyes_a.dat");
    // Must stop the test on a wrong size, since the reads at offsets 1129 and 28 below rely on a
    // whole record.
    ASSERT_EQ(def.size(), 1392u);
    // The name is compared as a C string, so its terminating zero must be in the record too.
    EXPECT_EQ(std::strcmp(reinterpret_cast<const char*>(def.data() + 1129), "eyes_a.bmp"), 0);
    // Frame 1 starts 80 pixels into the sheet.
    EXPECT_EQ(def[28], 80);
}

}  // namespace
