// The message windows: the reveal at each message speed, the frame built from the window
// picture, and windows of different styles drawn in one frame.

#include "scene/scene_windows.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/direct_draw_manager.h"
#include "game/option_block.h"
#include "platform/headless/headless_backend.h"
#include "presentation/message_text.h"
#include "scene/scene_play.h"
#include "tests/scene/scene_fixture.h"

namespace {

const std::string kA = "\x82\xa0";  // あ

// Each copy of kA is two bytes but one glyph, so Repeat(kA, 12) is 24 bytes long and fills twelve
// glyphs.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

class SceneWindowsTest : public testing::Test {
protected:
    SceneWindowsTest() {
        windows.Attach(&text, {});
        windows.Clear(options);
    }

    OptionBlock options;
    CMessageText text;
    CSceneWindows windows;
};

TEST_F(SceneWindowsTest, TheRevealFollowsTheMessageSpeed) {
    struct Case {
        int speed;
        int frames;    // frames run
        int revealed;  // glyphs started by then
    };
    // The first number is the speed, then come the calls and the glyphs started. Speed 9 starts
    // two glyphs a call (3 calls, 6 glyphs). The two rows at speed 0 pin the frame on which the
    // second glyph starts: 15 calls give one glyph, the 16th gives the second.
    const Case cases[] = {
        {10, 1, 12}, {9, 3, 6}, {8, 3, 3}, {7, 3, 3}, {6, 4, 2}, {0, 16, 2}, {0, 15, 1},
    };
    for (const Case& c : cases) {
        // Each row gets its own windows, so no frame count or revealed glyph is carried over from
        // the row before.
        CSceneWindows fresh;
        fresh.Attach(&text, {});
        fresh.Clear(options);
        fresh.Append(Repeat(kA, 12));
        bool ended = false;
        for (int i = 0; i < c.frames; ++i)
            ended = fresh.StepReveal(0, c.speed);
        EXPECT_EQ(fresh.GetWindowBlock(0)->revealed, c.revealed) << "speed " << c.speed;
        // Speed 10 shows the text whole; otherwise a started glyph begins its fade.
        const int fade = c.speed == 10 ? message::kFadeShown : c.revealed > 0 ? 1 : 0;
        // StepReveal starts glyphs but does not move their fade on: the first glyph still stands
        // at 1 after 16 calls.
        EXPECT_EQ(fresh.GetWindowBlock(0)->glyphs[0].fade, fade) << "speed " << c.speed;
        // The return value tells that the whole text has started, which only the row at speed 10
        // reaches with its twelve glyphs.
        EXPECT_EQ(ended, c.revealed == 12) << "speed " << c.speed;
    }
}

TEST_F(SceneWindowsTest, AWindowWithoutAFramePictureKeepsTheWholeScreen) {
    windows.GetFontState(0)->originX = 40;
    windows.GetFontState(0)->alignment = 1;
    windows.ApplyWindowLayout(0);
    windows.Append(Repeat(kA, 10));
    EXPECT_EQ(text.AlignOffset(*windows.GetWindowBlock(0), 0), (1024 - 240) / 2);
}

TEST_F(SceneWindowsTest, WindowsDrawnInOneFrameLeaveTheCurrentWindowsStyle) {
    scene_test::PlayFixture fixture;
    CScenePlay& play = fixture.play;
    fixture.AddScript("main.txt", "");
    play.BeginPlay({}, {});
    CSceneWindows& w = play.windows;
    w.SetCurrent(1);
    w.GetFontState(1)->size = 40;
    w.GetFontState(1)->color = {255, 0, 0};
    w.ApplyFontState();
    w.Append(kA);
    w.SetCurrent(0);
    w.ApplyFontState();
    // Drawing goes through window 1 and its style. It has to stand between ApplyFontState and the
    // next Append, or a style left behind by the draw would not show up in window 0.
    play.DrawWindows(fixture.screen);

    w.Append(kA);
    const GlyphItem& glyph = w.GetWindowBlock(0)->glyphs[0];
    EXPECT_EQ(glyph.size, 24) << "window 1's size leaked into window 0";
    EXPECT_EQ(glyph.color, options.textColor) << "window 1's colour leaked into window 0";
    // A glyph keeps the size it was appended with, whatever window is current later.
    EXPECT_EQ(w.GetWindowBlock(1)->glyphs[0].size, 40);
}

// The frame of the main window from a picture: its alpha 192 becomes the player's opacity and
// its magenta the player's window colour; other alphas and colours stay.
TEST(SceneWindowFrameTest, TheFrameTakesThePlayersOpacityAndColour) {
    auto& backend = platform::headless::InstallHeadless();
    // Eight bits a channel let the colours read back exactly; a 16-bit layout would round 10, 20,
    // 30.
    backend.presenter().SetPixelLayout(platform::kLayoutXrgb8888);
    CDirectDrawSurface primary;
    ASSERT_EQ(GetDirectDrawManager().Init(0, 0), 0);
    ASSERT_EQ(GetDirectDrawManager().CreatePrimarySurface(primary), 0);

    // Four pixels: magenta at alpha 192, white at 192, grey at 100, green at 0.
    const auto paint = [](std::string_view, CDirectDrawSurface& picture) {
        // The two conventions are opposite: Create returns 0 when it succeeds, while the painter
        // returns 0 when it fails and 1 when the picture is ready.
        if (picture.Create(4, 1, kSystemMemory) != 0)
            return 0;
        picture.FillRect(0, 0, 1, 1, 255, 0, 255);
        picture.FillRect(1, 0, 1, 1, 255, 255, 255);
        picture.FillRect(2, 0, 1, 1, 50, 60, 70);
        picture.FillRect(3, 0, 1, 1, 0, 255, 0);
        CAlphaPlane& a = *picture.GetAlphaPlane();
        a.FillRect(0, 0, 2, 1, 192);
        a.FillRect(2, 0, 1, 1, 100);
        a.FillRect(3, 0, 1, 1, 0);
        return 1;
    };
    OptionBlock options;
    options.windowOpacity = 150;
    options.windowColor = {10, 20, 30};
    CMessageText text;
    CSceneWindows windows;
    windows.Attach(&text, paint);
    windows.Clear(options);
    ASSERT_EQ(windows.BuildWindowFrame(options), 1);

    CDirectDrawSurface& frame = *windows.GetWindowFrame(0);
    ASSERT_EQ(frame.GetWidth(), 4);
    const uint8_t* alpha = frame.GetAlphaPlane()->GetRow(0);
    EXPECT_EQ(alpha[0], 150);
    EXPECT_EQ(alpha[1], 150);
    // An alpha other than 192 is kept as it is and not scaled with the opacity; scaling would give
    // 100 * 150 / 192 = 78.
    EXPECT_EQ(alpha[2], 100);
    EXPECT_EQ(alpha[3], 0);
    DeviceContext dc;
    ASSERT_EQ(frame.GetDC(&dc), 0);
    const auto rgb = [&](int x) {
        return pixel::Dispatch(dc.pixelFormat, pixel::Rgb{}, [&](auto traits) {
            return decltype(traits)::Load(dc.Row(0) + x * decltype(traits)::kBytes);
        });
    };
    EXPECT_EQ(rgb(0), (pixel::Rgb{10, 20, 30}));
    EXPECT_EQ(rgb(1), (pixel::Rgb{255, 255, 255}));
    EXPECT_EQ(rgb(2), (pixel::Rgb{50, 60, 70}));
    EXPECT_EQ(rgb(3), (pixel::Rgb{0, 0, 0})) << "the key colour is not copied";
    // The frame belongs to the windows, so the reference taken above must not be used after this
    // call.
    windows.ReleaseSurfaces();
    // Detached from this test's display, which goes with the test.
    GetDirectDrawManager().Init(0, 1);
}

}  // namespace
