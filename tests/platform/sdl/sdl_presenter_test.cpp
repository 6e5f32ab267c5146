#include "platform/sdl/sdl_presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <vector>

#include "platform/sdl/sdl_backend.h"

namespace platform::sdl {
namespace {

TEST(SdlPresenterGeometry, LetterboxKeepsTheShapeAndCentres) {
    struct Case {
        int outW, outH, logicalW, logicalH;
        ViewRect view;
    } cases[] = {
        {1024, 768, 1024, 768, {0, 0, 1024, 768}},
        {2048, 1536, 1024, 768, {0, 0, 2048, 1536}},
        {1280, 768, 1024, 768, {128, 0, 1024, 768}},  // bars left and right
        {800, 800, 1024, 768, {0, 100, 800, 600}},    // bars above and below
        {1920, 1080, 1024, 768, {240, 0, 1440, 1080}},
        {1920, 1080, 1280, 768, {60, 0, 1800, 1080}},  // the wide layout full screen
        {0, 768, 1024, 768, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LetterboxRect(c.outW, c.outH, c.logicalW, c.logicalH), c.view)
            << c.outW << "x" << c.outH << " showing " << c.logicalW << "x" << c.logicalH;
    }
}

TEST(SdlPresenterGeometry, WindowPositionsMapBackToTheLogicalScreen) {
    const ViewRect view = LetterboxRect(1920, 1080, 1024, 768);
    struct Case {
        int x, y, logicalX, logicalY;
    } cases[] = {
        {240, 0, 0, 0},       {1679, 1079, 1023, 767},
        {960, 540, 512, 384}, {239, 0, -1, 0},  // in the left bar: just outside the picture
        {0, 0, -171, 0},
    };
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        WindowToLogical(view, 1024, 768, x, y);
        EXPECT_EQ(x, c.logicalX) << c.x;
        EXPECT_EQ(y, c.logicalY) << c.y;
    }
    // The wide layout in a window of its own size maps one to one: the engine's mouse then
    // takes off the picture's offset.
    int x = 128, y = 5;
    WindowToLogical(LetterboxRect(1280, 768, 1280, 768), 1280, 768, x, y);
    EXPECT_EQ(x, 128);
}

TEST(SdlPresenterGeometry, LayoutsForTheAskedDepth) {
    EXPECT_EQ(LayoutForDepth(32), kLayoutXrgb8888);
    EXPECT_EQ(LayoutForDepth(0), kLayoutXrgb8888);
    EXPECT_EQ(LayoutForDepth(24), kLayoutRgb24);
    EXPECT_EQ(LayoutForDepth(16), kLayoutRgb565);
    EXPECT_EQ(LayoutForDepth(15), kLayoutXrgb1555);
    EXPECT_EQ(SdlFormatFor(kLayoutXrgb8888), SDL_PIXELFORMAT_XRGB8888);
    EXPECT_EQ(SdlFormatFor(kLayoutRgb24), SDL_PIXELFORMAT_BGR24);
    EXPECT_EQ(SdlFormatFor(kLayoutRgb565), SDL_PIXELFORMAT_RGB565);
    EXPECT_EQ(SdlFormatFor(kLayoutXrgb1555), SDL_PIXELFORMAT_XRGB1555);
    EXPECT_EQ(SdlFormatFor(PixelLayout{8, 0, 0, 0}), SDL_PIXELFORMAT_UNKNOWN);
}

// Each component within 8 of the wanted one: SDL widens 5- and 6-bit components its own way.
bool Near(uint32_t got, uint32_t want) {
    for (int shift : {0, 8, 16}) {
        const int a = got >> shift & 0xFF, b = want >> shift & 0xFF;
        if (a - b > 8 || b - a > 8)
            return false;
    }
    return true;
}

// Renders through SDL's dummy video driver (software renderer, no display needed).
class SdlPresenterRender : public testing::TestWithParam<PixelLayout> {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        backend_ = CreateBackend();
        ASSERT_NE(backend_, nullptr);
        window_ = dynamic_cast<SdlWindow*>(&backend_->GetWindow());
        ASSERT_NE(window_, nullptr);
        // Made before the window, so that this presenter (not the backend's) gets the window's
        // renderer when the window is created.
        presenter_ = std::make_unique<SdlPresenter>(*window_, GetParam());
        ASSERT_TRUE(window_->Create("presenter", 64, 48));
    }
    void TearDown() override {
        presenter_.reset();
        if (window_)
            window_->Destroy();
    }

    // One pixel in the layout's bytes.
    std::vector<uint8_t> PixelOf(uint8_t r, uint8_t g, uint8_t b) {
        const PixelLayout l = GetParam();
        std::vector<uint8_t> out(l.bitsPerPixel / 8);
        if (l.bitsPerPixel >= 24) {
            out[0] = b, out[1] = g, out[2] = r;
        } else {
            const bool is565 = l.greenMask == 0x07E0;
            const uint16_t v = is565 ? (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
                                     : (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
            out[0] = static_cast<uint8_t>(v), out[1] = static_cast<uint8_t>(v >> 8);
        }
        return out;
    }

    std::unique_ptr<Backend> backend_;
    SdlWindow* window_ = nullptr;
    std::unique_ptr<SdlPresenter> presenter_;
};

TEST_P(SdlPresenterRender, ShowsTheScreenLetterboxedInTheWindow) {
    // A 32 x 24 screen in a 64 x 48 window shows at twice its size; one blitted block of 4 x 4
    // red pixels at (8, 4) covers (16, 8) to (24, 16) of the window.
    presenter_->SetScreenSize(32, 24);
    const std::vector<uint8_t> red = PixelOf(0xFF, 0, 0);
    std::vector<uint8_t> block;
    for (int i = 0; i < 16; ++i)
        block.insert(block.end(), red.begin(), red.end());
    ASSERT_TRUE(presenter_->Blit(8, 4, 4, 4, block.data(), 4 * static_cast<int>(red.size())));
    presenter_->Show();
    int w = 0, h = 0;
    std::vector<uint32_t> out = presenter_->ReadOutput(&w, &h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 48);
    EXPECT_TRUE(Near(out[10 * 64 + 18], 0xFF0000)) << std::hex << out[10 * 64 + 18];
    EXPECT_EQ(out[2 * 64 + 2], 0u);
    // Mouse positions come back in screen coordinates.
    int x = 20, y = 12;
    WindowToLogical(LetterboxRect(64, 48, 32, 24), 32, 24, x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 6);
}

TEST_P(SdlPresenterRender, TheRendererFollowsANewWindow) {
    presenter_->Show();
    // SDL wants the renderer gone before its window.
    presenter_->ReleaseRenderer();
    window_->Destroy();
    ASSERT_TRUE(window_->Create("again", 64, 48));
    presenter_->SetScreenSize(64, 48);
    const std::vector<uint8_t> green = PixelOf(0, 0xFF, 0);
    presenter_->Blit(1, 1, 1, 1, green.data(), static_cast<int>(green.size()));
    presenter_->Show();
    int w = 0, h = 0;
    std::vector<uint32_t> out = presenter_->ReadOutput(&w, &h);
    ASSERT_EQ(w, 64);
    EXPECT_TRUE(Near(out[1 * 64 + 1], 0x00FF00)) << std::hex << out[1 * 64 + 1];
}

INSTANTIATE_TEST_SUITE_P(Layouts, SdlPresenterRender,
                         testing::Values(kLayoutXrgb8888, kLayoutRgb24, kLayoutRgb565,
                                         kLayoutXrgb1555),
                         [](const auto& param) {
                             return "Bits" + std::to_string(param.param.bitsPerPixel) + "_" +
                                    std::to_string(param.index);
                         });

}  // namespace
}  // namespace platform::sdl
