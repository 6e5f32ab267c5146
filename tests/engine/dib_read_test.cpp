// Reading pictures by name from the start-up folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/archive_file.h"
#include "engine/bmp_codec.h"
#include "engine/dib.h"
#include "engine/direct_draw_manager.h"
#include "engine/direct_draw_surface.h"
#include "engine/error_log.h"
#include "engine/png_codec.h"
#include "platform/headless/headless_backend.h"
#include "tests/platform/temp_folder.h"
#include "velmora_engine/draw_texts.h"

namespace {

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // The folder must exist first, as ofstream does not create one. The stream is a temporary and
    // closes at the end of the statement, so the file is complete on return.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A 3 x 2 picture with blue = 10 * (index + 1).
std::vector<uint8_t> Bgr() {
    // Six pixels of three bytes, rows of 9 without padding; green and red stay 0. Index 5, the
    // pixel (2, 1), has blue 60, the value the tests look for.
    std::vector<uint8_t> bgr(18, 0);
    for (int i = 0; i < 6; ++i)
        bgr[i * 3] = static_cast<uint8_t>(10 * (i + 1));
    return bgr;
}

std::vector<uint8_t> Bmp() {
    return EncodeBmp(BmpVariant::k24, 3, 2, Bgr().data(), 9);
}

std::vector<uint8_t> Png() {
    const auto bgr = Bgr();
    std::vector<uint8_t> rgb(18);
    // PNG colour type 2 stores red, green, blue, so blue moves from byte 0 to byte 2.
    for (int i = 0; i < 6; ++i)
        rgb[i * 3 + 2] = bgr[i * 3];
    PngSource src;
    src.width = 3, src.height = 2, src.colorType = 2;
    src.rows = rgb.data(), src.rowBytes = 9;
    return EncodePng(src);
}

// The start-up folder (the current folder of the test) holds a few pictures.
class ReadFromFolder : public testing::Test {
protected:
    void SetUp() override {
        // The old folder is noted before the change so that TearDown can go back to it. That
        // happens before folder_ is destroyed, so the temporary folder is no longer the current
        // one by then.
        previous_ = std::filesystem::current_path();
        game_ = folder_.path() / "game";
        WriteFile(game_ / "pic.bmp", Bmp());
        WriteFile(game_ / "Sub" / "Shot.PNG", Png());
        WriteFile(game_ / "png_in.bmp", Png());  // a PNG under a BMP name reads as BMP
        // It exists just above the game folder, so a result of 1 for its name means that the path
        // was refused, not that the file was absent.
        WriteFile(folder_.path() / "outside.bmp", Bmp());
        std::filesystem::current_path(game_);
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    platform::testing::TempFolder folder_;
    std::filesystem::path game_;
    std::filesystem::path previous_;
};

TEST_F(ReadFromFolder, NamesPickTheDecoderAndStoreTheirFilePart) {
    struct Case {
        const char* name;
        int result;
        const char* fileName;
    } cases[] = {
        {"pic.bmp", 0, "pic.bmp"},
        {"PIC.BMP", 0, "PIC.BMP"},         // any case finds the file
        {"sub\\shot.png", 0, "shot.png"},  // upper-case ".PNG" on disk
        {"sub/SHOT.PNG", 0, "SHOT.PNG"},
        {"png_in.bmp", CDIB::kBadBmpDepth, "png_in.bmp"},  // read as a BMP
        {"missing.bmp", 1, "none"},
        {"..\\outside.bmp", 1, "none"},  // stays inside the folder
        {"/etc/passwd", 1, "none"},
        {"C:\\pic.bmp", 1, "none"},
    };
    for (const Case& c : cases) {
        CDIB dib;
        EXPECT_EQ(dib.Read(c.name, nullptr), c.result) << c.name;
        // The stored name is the last part of the name as asked for, not as spelled on disk. It is
        // kept even when decoding fails, while a file that is not found leaves "none".
        EXPECT_EQ(dib.GetFileName(), c.fileName) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(dib.GetPixel(2, 1)[0], 60) << c.name;
        }
        EXPECT_EQ(std::filesystem::current_path(), game_) << c.name;
    }
    // A picture that holds one already refuses another and keeps its name.
    CDIB loaded;
    ASSERT_EQ(loaded.Read("pic.bmp", nullptr), 0);
    EXPECT_EQ(loaded.Read("sub\\shot.png", nullptr), CDIB::kAlreadyCreated);
    EXPECT_EQ(loaded.GetFileName(), "pic.bmp");
}

TEST_F(ReadFromFolder, AlphaPlanesLoadFromTheBlueChannel) {
    CAlphaPlane plane;
    ASSERT_EQ(plane.LoadImage("sub\\shot.png", nullptr), 0);
    EXPECT_EQ(plane.GetWidth(), 3);
    EXPECT_EQ(plane.GetRow(0)[0], 10);
    EXPECT_EQ(plane.GetRow(1)[2], 60);
    CAlphaPlane missing;
    EXPECT_EQ(missing.LoadImage("none.bmp", nullptr), 1);
}

TEST_F(ReadFromFolder, LostLoadedSurfacesAreReadAgainFromTheFolder) {
    auto& backend = platform::headless::InstallHeadless();
    CDirectDrawManager& manager = GetDirectDrawManager();
    ASSERT_EQ(manager.Init(0, 0), 0);
    CDirectDrawSurface primary, picture;
    ASSERT_EQ(manager.CreatePrimarySurface(primary), 0);
    ASSERT_EQ(picture.Load("pic.bmp", nullptr), 0);
    EXPECT_EQ(picture.GetFileName(), "pic.bmp");
    // Spoil the pixels, lose the surfaces beyond restoring: the picture comes back.
    picture.Fill(0, 0, 0);
    backend.presenter().LoseSurfaces(kDDErrWrongMode);
    manager.CheckSurfaceLost();
    ASSERT_NE(picture.GetDDSurface(), nullptr);
    // Row 1, column 2 at four bytes a pixel, blue first. The surface is asked for again after the
    // loss and not kept from before, as it may be a new one.
    EXPECT_EQ(picture.GetDDSurface()->pixels[picture.GetPitch() + 2 * 4], 60);
    EXPECT_EQ(manager.Surfaces(), (std::vector<CDirectDrawSurface*>{&primary, &picture}));
    CDirectDrawSurface missing;
    EXPECT_EQ(missing.Load("none.bmp", nullptr), 1);
    EXPECT_EQ(manager.Surfaces().size(), 2u);
    // The manager outlives this test and lists pointers to its local surfaces, so the list is
    // emptied before they go.
    manager.ClearSurfaces();
}

// A plain archive (no key, nothing packed) of the given entries.
std::vector<uint8_t> Archive(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    out.WriteU32(static_cast<uint32_t>(entries.size()));
    out.WriteU32(0);
    // Data begins behind two 32-bit words and the table, so the first offset is 8 plus the table's
    // size, and each later one adds the size before it. The data must be appended in the same
    // order, or the offsets would point at the wrong entry.
    uint32_t offset = static_cast<uint32_t>(8 + entries.size() * ArcEntry::kSize);
    for (const auto& [name, data] : entries) {
        ArcEntry entry;
        // The copy has no bound of its own: a name must fit the entry's array.
        std::copy(name.begin(), name.end(), entry.name.begin());
        entry.unpackedSize = entry.storedSize = static_cast<uint32_t>(data.size());
        entry.offset = offset;
        offset += entry.storedSize;
        entry.Write(out);
    }
    for (const auto& entry : entries)
        bytes.insert(bytes.end(), entry.second.begin(), entry.second.end());
    return bytes;
}

class ReadFromArchive : public testing::Test {
protected:
    void SetUp() override {
        auto deep = Bmp();
        // Offset 28 of a BMP is the low byte of its bits per pixel; 24 becomes 16 while the pixels
        // stay as they were.
        deep[28] = 16;
        ASSERT_EQ(archive_.OpenMemory(
                      Archive({{"pic.bmp", Bmp()}, {"shot.PNG", Png()}, {"deep.bmp", deep}})),
                  1);
    }
    CArchiveFile archive_;
};

TEST_F(ReadFromArchive, EntriesDecodeByTheirNames) {
    struct Case {
        const char* name;
        int result;
    } cases[] = {
        {"pic.bmp", 0}, {"PIC.BMP", 0}, {"shot.png", 0}, {"missing.bmp", 1}, {"deep.bmp", 3},
    };
    for (const Case& c : cases) {
        CDIB dib;
        EXPECT_EQ(dib.Read(c.name, &archive_), c.result) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(dib.GetFileName(), c.name);
            EXPECT_EQ(dib.GetPixel(2, 1)[0], 60) << c.name;
        }
    }
    CDIB loaded;
    ASSERT_EQ(loaded.Read("pic.bmp", &archive_), 0);
    EXPECT_EQ(loaded.Read("shot.png", &archive_), CDIB::kAlreadyCreated);
    EXPECT_EQ(loaded.GetFileName(), "pic.bmp");
    // Only a picture of another depth is logged, with its name.
    char line[128];
    // The refused read of shot.png came after deep.bmp failed, so a last message that still names
    // deep.bmp shows that the refusal logged nothing.
    std::snprintf(line, sizeof line, draw_texts::kInvalidPictureFormat, "deep.bmp");
    EXPECT_EQ(g_ErrorLog().GetLastMessage(), line);
}

TEST_F(ReadFromArchive, ReloadReadsLoadedSurfacesAgainFromTheReloadArchive) {
    platform::headless::InstallHeadless();
    CDirectDrawManager& manager = GetDirectDrawManager();
    ASSERT_EQ(manager.Init(0, 0), 0);
    manager.SetReloadArchive(&archive_);
    CDirectDrawSurface primary, picture, work;
    ASSERT_EQ(manager.CreatePrimarySurface(primary), 0);
    ASSERT_EQ(picture.Load("shot.png", &archive_), 0);
    ASSERT_EQ(work.Create(3, 2, kSystemMemory), 0);
    picture.Fill(0, 0, 0);
    // White differs from the expected 0, so the check below shows that Reload blanked it; work was
    // created, not loaded, and has no picture to read.
    work.Fill(0xFF, 0xFF, 0xFF);
    manager.Reload();
    const DisplaySurface* s = picture.GetDDSurface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pixels[s->pitch + 2 * 4], 60);    // the picture is back
    EXPECT_EQ(work.GetDDSurface()->pixels[0], 0);  // the blank surface is blank
    // The PNG has no alpha channel, and its plane comes out opaque.
    EXPECT_EQ(picture.GetAlphaPlane()->GetRow(0)[0], 255);
    EXPECT_EQ(manager.Surfaces(), (std::vector<CDirectDrawSurface*>{&primary, &picture, &work}));
    // archive_ goes away with the fixture while the manager stays, so its pointer is taken back
    // first.
    manager.SetReloadArchive(nullptr);
    manager.ClearSurfaces();
}

}  // namespace
