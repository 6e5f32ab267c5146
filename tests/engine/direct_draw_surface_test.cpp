/*
 * Checks the engine's drawing surface against a headless screen: creation, clipped fills,
 * stretching, copying pictures in and out, dirty-rectangle tracking, and the codes returned when
 * pixels are missing or lost. The SurfaceTest cases repeat for each screen format, and SetUp fixes
 * the screen's layout before the display manager starts. PixelAt turns stored pixels back into
 * colours, so one expectation serves formats of different depth. The plain tests at the end call
 * CreateSurface or Attach directly and pass the format code themselves.
 */
#include "engine/direct_draw_surface.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/direct_draw_manager.h"
#include "engine/error_log.h"
#include "platform/headless/headless_backend.h"
#include "tests/engine/screen_formats.h"
#include "tests/platform/temp_folder.h"

namespace {

using FormatCase = engine_testing::ScreenFormat;

std::vector<FormatCase> Formats() {
    std::vector<FormatCase> formats = engine_testing::kDrawableScreenFormats;
    // A screen format the engine cannot draw in: the surfaces are 24-bit pictures.
    formats.push_back({{8, 0, 0, 0}, 0});
    return formats;
}

// Reads one pixel as a colour: the device context supplies the format code, Dispatch selects the
// matching traits, and their Load unpacks the bytes at x times the pixel size. In a four-byte
// format x = 6 starts 24 bytes into the row.
pixel::Rgb PixelAt(CDirectDrawSurface& s, int x, int y) {
    DeviceContext dc;
    EXPECT_EQ(s.GetDC(&dc), 0);
    return pixel::Dispatch(dc.pixelFormat, pixel::Rgb{}, [&](auto traits) {
        return decltype(traits)::Load(dc.Row(y) + x * decltype(traits)::kBytes);
    });
}

// The display with a headless screen of the case's format and its primary surface.
class SurfaceTest : public testing::TestWithParam<FormatCase> {
protected:
    void SetUp() override {
        backend_ = &platform::headless::InstallHeadless();
        // The layout has to be in place before Init, because the manager's format code follows
        // from the screen; the last assertion here confirms that the two agree.
        backend_->presenter().SetPixelLayout(GetParam().layout);
        ASSERT_EQ(GetDirectDrawManager().Init(0, 0), 0);
        ASSERT_EQ(GetDirectDrawManager().CreatePrimarySurface(primary_), 0);
        ASSERT_EQ(GetDirectDrawManager().GetPixelFormatCode(), GetParam().code);
    }
    // gtest calls this before the fixture's members are destroyed, so the manager's list is
    // emptied while primary_ still exists.
    void TearDown() override { GetDirectDrawManager().ClearSurfaces(); }

    platform::headless::HeadlessBackend* backend_ = nullptr;
    CDirectDrawSurface primary_;
};

TEST_P(SurfaceTest, CreateReportsTheAskedSizeOverTwoSpareRows) {
    CDirectDrawSurface s;
    ASSERT_EQ(s.Create(100, 50, kSystemMemory), 0);
    EXPECT_EQ(s.GetWidth(), 100);
    EXPECT_EQ(s.GetHeight(), 50);
    EXPECT_EQ(s.GetPixelFormat(), GetParam().code);
    EXPECT_EQ(s.GetMemoryCaps(), kSystemMemory);
    EXPECT_FALSE(s.HasDirtyRect());
    EXPECT_EQ(s.GetAlphaPlane()->GetWidth(), 100);
    EXPECT_EQ(s.GetAlphaPlane()->GetHeight(), 50);
    if (GetParam().code != 0) {
        // Two spare rows are allocated below the 50 asked for, while GetHeight keeps answering 50.
        EXPECT_EQ(s.GetDDSurface()->height, 52);
        EXPECT_GE(s.GetPitch(), 100 * pixel::BytesPerPixel(GetParam().code));
        EXPECT_EQ(s.HasAlpha(), 1);
    } else {
        EXPECT_EQ(s.GetDDSurface(), nullptr);
        // 100 pixels of three bytes take 300 bytes, already a multiple of four, so no row padding
        // appears.
        EXPECT_EQ(s.GetPitch(), 300);
    }
    const auto& listed = GetDirectDrawManager().Surfaces();
    EXPECT_NE(std::find(listed.begin(), listed.end(), &s), listed.end());
    // The manager lists surfaces by address, so Release must take this one off before the object
    // can go away.
    s.Release();
    EXPECT_EQ(std::find(listed.begin(), listed.end(), &s), listed.end());
    EXPECT_EQ(s.Create(10, 10, kSystemMemory), 0);  // and can be made again
}

TEST_P(SurfaceTest, FillWritesTheColourInsideTheClippedRectangleOnly) {
    CDirectDrawSurface s;
    ASSERT_EQ(s.Create(8, 6, kSystemMemory), 0);
    // The low three bits of each channel are zero, so a format that keeps five or six bits loses
    // nothing.
    const pixel::Rgb colour{0xF8, 0x40, 0x08};  // exact in every format
    // A 5 x 5 fill at (6, 4) on an 8 x 6 surface is cut to columns 6 and 7 and rows 4 and 5.
    EXPECT_EQ(s.FillRect(6, 4, 5, 5, colour.r, colour.g, colour.b), 0);
    EXPECT_EQ(PixelAt(s, 6, 4), colour);
    EXPECT_EQ(PixelAt(s, 7, 5), colour);
    EXPECT_EQ(PixelAt(s, 5, 5), pixel::Rgb{});
    EXPECT_EQ(PixelAt(s, 7, 3), pixel::Rgb{});
    if (GetParam().code != 0) {
        DirtyRect dirty;
        s.GetDirtyRect(&dirty);
        // Right and bottom are exclusive: the last pixel drawn is (7, 5), the rectangle ends at 8
        // and 6.
        EXPECT_EQ(dirty, (DirtyRect{6, 4, 8, 6}));
        // The spare rows below stay untouched.
        const DisplaySurface& d = *s.GetDDSurface();
        const uint8_t* spare = d.pixels + static_cast<size_t>(d.pitch) * 6;
        EXPECT_EQ(std::count(spare, spare + d.pitch * 2, 0), d.pitch * 2);
        // Column 8 is the first one past the width, so clipping leaves nothing: the answer is 2
        // and the dirty rectangle stays as it was.
        EXPECT_EQ(s.FillRect(8, 0, 2, 2, 1, 2, 3), 2);
        s.GetDirtyRect(&dirty);
        EXPECT_EQ(dirty, (DirtyRect{6, 4, 8, 6}));
    }
    if (GetParam().code == 8888) {
        // The fourth byte of pixel (6, 4): a fill sets the three colour channels and leaves 0
        // here.
        EXPECT_EQ(s.GetDDSurface()->pixels[s.GetPitch() * 4 + 6 * 4 + 3], 0);
    }
    s.Fill(0xF8, 0xF8, 0xF8);
    EXPECT_EQ(PixelAt(s, 0, 0), (pixel::Rgb{0xF8, 0xF8, 0xF8}));
}

TEST_P(SurfaceTest, StretchScalesAndRefusesEmptySizes) {
    CDirectDrawSurface src, dst;
    ASSERT_EQ(src.Create(2, 2, kSystemMemory), 0);
    ASSERT_EQ(dst.Create(6, 6, kSystemMemory), 0);
    src.FillRect(0, 0, 1, 1, 0xF8, 0, 0);
    src.FillRect(1, 0, 1, 1, 0, 0xF8, 0);
    src.FillRect(0, 1, 1, 1, 0, 0, 0xF8);
    src.FillRect(1, 1, 1, 1, 0xF8, 0xF8, 0xF8);
    dst.ClearDirtyRect();
    // Each row has one size that is zero or negative; the call answers 1 and draws nothing.
    for (auto [dw, dh, sw, sh] : {std::array{0, 4, 2, 2}, std::array{4, -1, 2, 2},
                                  std::array{4, 4, 0, 2}, std::array{4, 4, 2, 0}}) {
        EXPECT_EQ(dst.StretchBlt(0, 0, dw, dh, src, 0, 0, sw, sh), 1);
    }
    EXPECT_EQ(PixelAt(dst, 0, 0), pixel::Rgb{});
    // Doubling 2 x 2 to 4 x 4 turns each source pixel into a 2 x 2 block, covering columns and
    // rows 1 to 4.
    EXPECT_EQ(dst.StretchBlt(1, 1, 4, 4, src, 0, 0, 2, 2), 0);
    EXPECT_EQ(PixelAt(dst, 1, 1), (pixel::Rgb{0xF8, 0, 0}));
    EXPECT_EQ(PixelAt(dst, 2, 2), (pixel::Rgb{0xF8, 0, 0}));
    EXPECT_EQ(PixelAt(dst, 3, 1), (pixel::Rgb{0, 0xF8, 0}));
    EXPECT_EQ(PixelAt(dst, 1, 4), (pixel::Rgb{0, 0, 0xF8}));
    EXPECT_EQ(PixelAt(dst, 4, 4), (pixel::Rgb{0xF8, 0xF8, 0xF8}));
    EXPECT_EQ(PixelAt(dst, 5, 5), pixel::Rgb{});
    EXPECT_EQ(PixelAt(dst, 0, 0), pixel::Rgb{});
    // Unlike FillRect, StretchBlt does not mark what it drew as dirty.
    EXPECT_FALSE(dst.HasDirtyRect());
    // Overhanging the destination's right edge draws the part that lands on it.
    EXPECT_EQ(dst.StretchBlt(4, 0, 4, 4, src, 0, 0, 2, 2), 0);
    EXPECT_EQ(PixelAt(dst, 5, 0), (pixel::Rgb{0xF8, 0, 0}));
}

TEST_P(SurfaceTest, PicturesGoInAndOutThroughTheDeviceContexts) {
    CDIB picture;
    ASSERT_EQ(picture.Create(3, 2, 1, 24), 0);
    picture.GetPixel(2, 1)[1] = 0xF8;  // green
    CDirectDrawSurface s;
    ASSERT_EQ(s.Create(3, 2, kSystemMemory), 0);
    EXPECT_EQ(s.CopyFromDIB(picture), 0);
    EXPECT_EQ(PixelAt(s, 2, 1), (pixel::Rgb{0, 0xF8, 0}));
    DirtyRect dirty;
    s.GetDirtyRect(&dirty);
    EXPECT_EQ(dirty, (DirtyRect{0, 0, 3, 2}));
    CDIB other;
    ASSERT_EQ(other.Create(4, 2, 1, 24), 0);
    // Both copy directions demand equal sizes: a picture 4 wide is refused with 1 by a surface 3
    // wide.
    EXPECT_EQ(s.CopyFromDIB(other), 1);

    CDIB back;
    ASSERT_EQ(back.Create(3, 2, 1, 24), 0);
    EXPECT_EQ(back.CopyFromSurface(s), 0);
    EXPECT_EQ(back.GetPixel(2, 1)[1], 0xF8);
    EXPECT_EQ(other.CopyFromSurface(s), 1);

    platform::testing::TempFolder folder;
    const auto path = folder.path() / "velmora_surface_save.bmp";
    ASSERT_EQ(s.SaveBmp(path.string()), 0);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    CDIB saved;
    ASSERT_EQ(saved.Decode(file.data(), file.size(), 1), 0);
    // The green pixel sits in the last row, so a file saved or read upside down would fail here.
    EXPECT_EQ(saved.GetPixel(2, 1)[1], 0xF8);
    EXPECT_EQ(saved.GetPixel(0, 0)[1], 0);
}

// gtest needs unique test names, so no two formats in the list may share a code.
INSTANTIATE_TEST_SUITE_P(Formats, SurfaceTest, testing::ValuesIn(Formats()), [](const auto& param) {
    return "Code" + std::to_string(param.param.code);
});

TEST(Surface, DirtyRectangleUnion) {
    CDirectDrawSurface s;
    // An empty rectangle must not join the union, or its (0, 0) corner would stretch later ones to
    // the origin.
    s.AddDirtyRect(0, 0, 0, 0);
    EXPECT_FALSE(s.HasDirtyRect());
    s.AddDirtyRect(10, 10, 20, 20);
    s.AddDirtyRect(5, 15, 12, 30);
    DirtyRect r;
    s.GetDirtyRect(&r);
    // Smallest left and top, largest right and bottom: min(10, 5), min(10, 15), max(20, 12),
    // max(20, 30).
    EXPECT_EQ(r, (DirtyRect{5, 10, 20, 30}));
    s.ClearDirtyRect();
    EXPECT_FALSE(s.HasDirtyRect());
}

TEST(Surface, WithoutPixelsOperationsReportTheMissingSurface) {
    auto& backend = platform::headless::InstallHeadless();
    (void)backend;
    CDirectDrawSurface s;
    // A non-zero code without CreateSurface gives a surface that has a format but no pixels.
    s.SetPixelFormat(8888);
    DeviceContext dc;
    EXPECT_EQ(s.FillRect(0, 0, 1, 1, 0, 0, 0), 3);
    EXPECT_EQ(s.GetDC(&dc), 1);
    EXPECT_EQ(s.ReleaseDC(&dc), 1);
    EXPECT_EQ(s.Restore(), 1);
    EXPECT_EQ(s.CreateSurface(nullptr, 4, 4, kSystemMemory, 8888), kDDErrInvalidObject);
    // Sizes from game data; the largest ones must not wrap round when the spare rows are added.
    for (auto [w, h] : {std::pair{0, 4}, std::pair{4, -3}, std::pair{4, INT_MAX},
                        std::pair{INT_MAX, INT_MAX - 1}}) {
        EXPECT_EQ(s.CreateSurface(&backend.presenter(), w, h, kSystemMemory, 8888),
                  kDDErrInvalidParams)
            << w << " x " << h;
    }
    ASSERT_EQ(s.CreateSurface(&backend.presenter(), 4, 4, kSystemMemory, 8888), 0);
    // A surface that already has pixels refuses a second creation with 1.
    EXPECT_EQ(s.CreateSurface(&backend.presenter(), 4, 4, kSystemMemory, 8888), 1);
}

TEST(Surface, VideoMemoryIsUnreachableWhileLostAndRestoreLogsItsFailure) {
    auto& backend = platform::headless::InstallHeadless();
    CDirectDrawSurface s;
    ASSERT_EQ(s.CreateSurface(&backend.presenter(), 4, 4, kVideoMemory, 565), 0);
    EXPECT_NE(s.Lock(), nullptr);
    // The argument is the code that Restore will meet; 0, as used further down, loses the pixels
    // but lets Restore succeed.
    backend.presenter().LoseSurfaces(kDDErrWrongMode);
    EXPECT_EQ(s.Lock(), nullptr);
    // 1 means the pixels exist but cannot be locked, as against 3 for a surface never created.
    EXPECT_EQ(s.FillRect(0, 0, 1, 1, 0, 0, 0), 1);
    EXPECT_EQ(s.Restore(), kDDErrWrongMode);
    EXPECT_EQ(g_ErrorLog().GetLastMessage(), "Restore DDERR_WRONGMODE");
    backend.presenter().LoseSurfaces(0);
    EXPECT_EQ(s.Restore(), 0);
    EXPECT_NE(s.Lock(), nullptr);
    EXPECT_EQ(s.Restore(), 0);
}

TEST(Surface, AttachedPixelsAreUsedInPlace) {
    auto& backend = platform::headless::InstallHeadless();
    int error = 0;
    auto frame = MakeDisplaySurface(&backend.presenter(), 4, 3, 8888, &error);
    ASSERT_NE(frame, nullptr);
    {
        // The inner scope destroys the surface first, which shows that attached pixels are not
        // freed with it.
        CDirectDrawSurface s;
        s.Attach(*frame);
        EXPECT_EQ(s.GetWidth(), 4);
        EXPECT_EQ(s.GetHeight(), 3);
        EXPECT_EQ(s.Lock(), frame->pixels);
        s.FillRect(1, 1, 1, 1, 1, 2, 3);
    }
    // The surface is gone, the frame and what was drawn into it stay.
    EXPECT_EQ(frame->pixels[frame->pitch + 4], 3);
}

TEST(Surface, CodeZeroSurfacesAreTheirPictures) {
    CDirectDrawSurface s;
    // With code 0 no presenter is needed, and the request for video memory ends up as system
    // memory.
    ASSERT_EQ(s.CreateSurface(nullptr, 5, 5, kVideoMemory, 0), 0);
    EXPECT_EQ(s.GetMemoryCaps(), kSystemMemory);
    EXPECT_EQ(s.Lock(), s.GetBits());
    EXPECT_EQ(s.GetFileName(), "none");
    DeviceContext dc;
    EXPECT_EQ(s.GetDC(&dc), 0);
    EXPECT_EQ(dc.bits, s.GetBits());
    EXPECT_EQ(dc.pixelFormat, 0);
}

}  // namespace
