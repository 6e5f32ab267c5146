/*
 * Runs the drawing class inside the application's start-up on a headless screen and checks what
 * reaches that screen: partial presents, frame pacing, full-screen and wide layouts, picture
 * surfaces, and recovery from lost surfaces or display changes. RunGame starts the application,
 * stores the draw object and its back surface, then calls the test's lambda. A typical test draws
 * into back_, calls Flip and reads the presented frame through Shown. Window events are queued on
 * the headless window and handled through PumpMessage, and waits are measured on the headless
 * clock.
 */
#include "engine/draw.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "engine/direct_draw_manager.h"
#include "engine/engine_statics.h"
#include "engine/qlm_app.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "tests/engine/screen_formats.h"
#include "tests/engine/test_app.h"
#include "velmora_engine/draw_texts.h"

namespace {

using platform::headless::Frame;

using engine_testing::TestApp;

// The game's start-up (1024 x 768, wide layout possible) on a headless screen of the given
// format; each test runs inside the application's Main.
class DrawTest : public testing::Test {
protected:
    // Runs body from within the application's Run and returns once that has ended. The application
    // object is local, so tests use draw_ and back_ inside body. The defaults give a back surface
    // 1280 wide behind a 1024 wide window.
    void RunGame(std::function<void()> body, int gdiOnly = 0, int wideWidth = 1280) {
        TestApp app;
        app.body = [&] {
            draw_ = &app.GetDraw();
            back_ = draw_->GetSecondarySurface();
            body();
        };
        app.Run(1024, 768, CQLMApp::kCapsSystemMemory, gdiOnly, 1, wideWidth, 768);
        // The manager is shared by successive runs, including several within one test, so its
        // surfaces are cleared before the next start-up.
        GetDirectDrawManager().ClearSurfaces();
    }
    // The colour the back surface holds at (x, y), and the newest frame's pixel there.
    uint32_t Shown(int x, int y) { return presenter().LastFrame().Rgb(x, y); }
    platform::headless::HeadlessPresenter& presenter() { return backend_.presenter(); }

    // Installed as the fixture is built, so a test can change the screen's layout or desktop size
    // before RunGame starts the application.
    platform::headless::HeadlessBackend& backend_ = platform::headless::InstallHeadless();
    CDraw* draw_ = nullptr;
    CDirectDrawSurface* back_ = nullptr;
};

TEST_F(DrawTest, FlipPresentsTheDirtyPartInEveryFormatAndPaces) {
    for (const engine_testing::ScreenFormat& c : engine_testing::kDrawableScreenFormats) {
        SCOPED_TRACE(c.code);
        // Must precede RunGame, as the surfaces take their format from the screen during start-up.
        backend_.presenter().SetPixelLayout(c.layout);
        RunGame([&] {
            EXPECT_EQ(back_->GetPixelFormat(), c.code);
            EXPECT_EQ(back_->GetWidth(), 1280);
            EXPECT_EQ(back_->GetHeight(), 768);
            EXPECT_EQ(back_->IsScreen(), 1);
            int w = 0, h = 0;
            presenter().GetScreenSize(&w, &h);
            EXPECT_EQ(w, 1024);
            EXPECT_EQ(h, 768);
            // The first frame shows nothing: nothing is dirty yet.
            const size_t shows = presenter().ShowCount();
            draw_->Flip();
            EXPECT_EQ(presenter().ShowCount(), shows);

            back_->FillRect(100, 50, 20, 10, 0xF8, 0x80, 0x08);
            const uint32_t before = backend_.clock().NowMs();
            draw_->Flip();
            // 33 ms is a whole slot at 30 frames a second. The clock does not run by itself, so
            // drawing costs nothing and the equality can be exact.
            EXPECT_EQ(backend_.clock().NowMs() - before, 33u);  // the rest of the frame
            EXPECT_EQ(presenter().ShowCount(), shows + 1);
            EXPECT_EQ(Shown(100, 50), 0xF88008u);
            // The fill covers columns 100 to 119 and rows 50 to 59, so this is its last pixel and
            // (120, 59) the first beyond it.
            EXPECT_EQ(Shown(119, 59), 0xF88008u);
            EXPECT_EQ(Shown(120, 59), 0u);
            EXPECT_FALSE(back_->HasDirtyRect());
        });
    }
}

TEST_F(DrawTest, ADirtyRectangleBeyondTheSurfaceIsClippedToIt) {
    RunGame([&] {
        back_->FillRect(0, 0, 1280, 768, 0x10, 0x20, 0x30);
        back_->AddDirtyRect(-500, -500, 5000, 5000);
        draw_->Flip();
        EXPECT_EQ(Shown(0, 0), 0x102030u);
        EXPECT_EQ(Shown(1023, 767), 0x102030u);
        // Sides so far apart that their distance does not fit an int.
        back_->FillRect(0, 0, 1280, 768, 0x40, 0x50, 0x60);
        // The width would come to 4294967294, so the sides must be clipped before they are
        // subtracted as ints.
        back_->AddDirtyRect(INT_MIN + 1, INT_MIN + 1, INT_MAX, INT_MAX);
        draw_->Flip();
        EXPECT_EQ(Shown(0, 0), 0x405060u);
        EXPECT_EQ(Shown(1023, 767), 0x405060u);
    });
}

TEST_F(DrawTest, SkipPresentKeepsTheLastPictureWhilePacing) {
    RunGame([&] {
        back_->FillRect(0, 0, 10, 10, 0xFF, 0xFF, 0xFF);
        draw_->Flip();
        draw_->SetSkipPresent(1);
        back_->FillRect(0, 0, 10, 10, 0, 0, 0xFF);
        const size_t shows = presenter().ShowCount();
        const uint32_t before = backend_.clock().NowMs();
        // A skipped Flip still waits out its slot, but shows nothing and leaves the dirty
        // rectangle in place.
        draw_->Flip();
        EXPECT_EQ(presenter().ShowCount(), shows);
        EXPECT_EQ(Shown(0, 0), 0xFFFFFFu);
        // Slots last 33 or 34 ms, because 1000 does not divide by 30; hence the lower bound.
        EXPECT_GE(backend_.clock().NowMs() - before, 33u);
        draw_->SetSkipPresent(0);
        draw_->SetFrameRate(0);  // skip mode: no pacing
        const uint32_t start = backend_.clock().NowMs();
        draw_->Flip();
        EXPECT_EQ(backend_.clock().NowMs(), start);
        // Nothing was drawn since the skipped Flip, so the blue comes from the rectangle it left
        // dirty.
        EXPECT_EQ(Shown(0, 0), 0x0000FFu);
    });
}

TEST_F(DrawTest, TheWideLayoutShowsThePictureAt128BetweenBlackBars) {
    RunGame([&] {
        // Content right of the picture, where the bar goes, must not show.
        back_->FillRect(0, 0, 1280, 768, 0x40, 0x80, 0xC0);
        draw_->SetDisplayModeWide(1);
        EXPECT_EQ(draw_->IsWideActive(), 1);
        EXPECT_TRUE(presenter().IsFullScreen());
        int w = 0, h = 0;
        presenter().GetScreenSize(&w, &h);
        EXPECT_EQ(w, 1280);
        EXPECT_EQ(h, 768);
        draw_->Flip();
        // The picture is centred: (1280 - 1024) / 2 = 128, so it fills columns 128 to 1151 with a
        // bar of 128 on each side. Three rows show that the bars run from top to bottom.
        for (int y : {0, 400, 767}) {
            EXPECT_EQ(Shown(0, y), 0u);
            EXPECT_EQ(Shown(127, y), 0u);
            EXPECT_EQ(Shown(128, y), 0x4080C0u);
            EXPECT_EQ(Shown(1151, y), 0x4080C0u);
            EXPECT_EQ(Shown(1152, y), 0u);
            EXPECT_EQ(Shown(1279, y), 0u);
        }
        // The mouse reports positions of the picture: screen x minus 128.
        backend_.window().PushMouseMove(200, 300);
        g_pApp->PumpMessage();
        EXPECT_EQ(g_pApp->GetMouse().GetPos(), (std::pair<int, int>{72, 300}));

        draw_->SetDisplayModeWide(0);
        EXPECT_EQ(draw_->IsWideActive(), 0);
        EXPECT_FALSE(presenter().IsFullScreen());
        presenter().GetScreenSize(&w, &h);
        EXPECT_EQ(w, 1024);
        // Back in the window, the whole picture is shown again.
        draw_->Flip();
        // No drawing happened since the wide frame, so the mode change itself must cause the whole
        // picture to go up again.
        EXPECT_EQ(Shown(0, 0), 0x4080C0u);
        backend_.window().PushMouseMove(200, 300);
        g_pApp->PumpMessage();
        EXPECT_EQ(g_pApp->GetMouse().GetPos().first, 200);
    });
}

TEST_F(DrawTest, FullScreenAndBackKeepThePicture) {
    RunGame([&] {
        back_->FillRect(5, 5, 1, 1, 0xFF, 0, 0);
        draw_->SetDisplayMode(1);
        EXPECT_EQ(draw_->IsFullScreen(), 1);
        EXPECT_TRUE(presenter().IsFullScreen());
        // The switching flag must be down again once SetDisplayMode has returned.
        EXPECT_EQ(draw_->IsSwitching(), 0);
        draw_->Flip();
        EXPECT_EQ(Shown(5, 5), 0xFF0000u);
        // Leaving the game falls back to the window.
        backend_.window().Post({platform::WM_ACTIVATEAPP, 0, 0});
        g_pApp->PumpMessage();
        EXPECT_EQ(draw_->IsFullScreen(), 0);
        EXPECT_FALSE(presenter().IsFullScreen());
        EXPECT_TRUE(backend_.window().IsCentered());
        draw_->Flip();
        // The red pixel was drawn once, before the first switch; it has to survive both mode
        // changes without being redrawn.
        EXPECT_EQ(Shown(5, 5), 0xFF0000u);
    });
}

TEST_F(DrawTest, ADesktopAsWideAsTheGameStaysInFullScreen) {
    presenter().SetDesktopSize(1024, 768);
    RunGame([&] {
        draw_->SetDisplayMode(1);
        // The desktop is exactly as wide as the game, so the request to return to a window is
        // ignored.
        draw_->SetDisplayMode(0);
        EXPECT_EQ(draw_->IsFullScreen(), 1);
        EXPECT_TRUE(presenter().IsFullScreen());
    });
}

TEST_F(DrawTest, GdiOnlyPresentsTheWholePictureConverted) {
    // The screen takes 16-bit pixels while the surfaces are 24-bit pictures, so presenting has to
    // convert.
    presenter().SetPixelLayout(platform::kLayoutRgb565);
    RunGame(
        [&] {
            EXPECT_EQ(draw_->GetPrimarySurface()->GetPixelFormat(), 0);
            EXPECT_EQ(back_->GetPixelFormat(), 0);
            EXPECT_EQ(back_->GetDDSurface(), nullptr);
            // The fill ends at (1023, 767), the corner of the screen. Its channels fit five, six
            // and five bits, so the conversion loses nothing.
            back_->FillRect(1000, 700, 24, 68, 0xF8, 0xFC, 0xF8);
            draw_->Flip();
            EXPECT_EQ(Shown(1023, 767), 0xF8FCF8u);
            EXPECT_EQ(Shown(0, 0), 0u);
            // Full screen goes through the same screen calls.
            draw_->SetDisplayMode(1);
            EXPECT_TRUE(presenter().IsFullScreen());
        },
        1);
}

TEST_F(DrawTest, ABackSurfaceThatCannotBeMadeFallsBackToAPictureWithABox) {
    // The wide width of 100000, passed at the end of this call, is what makes the back surface
    // fail; the fallback has the normal 1024 x 768 size.
    RunGame(
        [&] {
            ASSERT_EQ(backend_.dialogs().Boxes().size(), 1u);
            const std::string text = backend_.dialogs().Boxes()[0].text;
            // Searching with rfind from position 0 tests whether the text starts with the message,
            // whatever detail follows it.
            EXPECT_EQ(text.rfind(draw_texts::kSecondaryFailed, 0), 0u) << text;
            // The manager changes to code 0 as well, not just the back surface.
            EXPECT_EQ(GetDirectDrawManager().GetPixelFormatCode(), 0);
            EXPECT_EQ(back_->GetPixelFormat(), 0);
            EXPECT_EQ(back_->GetWidth(), 1024);
            EXPECT_EQ(back_->GetHeight(), 768);
            back_->FillRect(0, 0, 1, 1, 0xFF, 0xFF, 0xFF);
            draw_->Flip();
            EXPECT_EQ(Shown(0, 0), 0xFFFFFFu);
        },
        0, 100000);
}

TEST_F(DrawTest, ALostScreenIsLoggedAndRestoredForTheNextFrame) {
    RunGame([&] {
        back_->FillRect(0, 0, 4, 4, 0xFF, 0, 0);
        // The argument 0 lets the restore succeed, so one Flip fails and the next can present.
        presenter().LoseSurfaces(0);
        const size_t shows = presenter().ShowCount();
        draw_->Flip();
        EXPECT_EQ(presenter().ShowCount(), shows);
        char line[32];
        std::snprintf(line, sizeof line, "Flip %x", static_cast<unsigned>(kDDErrSurfaceLost));
        EXPECT_EQ(g_ErrorLog().GetLastMessage(), line);
        // Nothing new is drawn: what failed to go up goes up with the next frame.
        draw_->Flip();
        EXPECT_EQ(Shown(0, 0), 0xFF0000u);
        EXPECT_FALSE(back_->HasDirtyRect());
        // A screen that refuses the pixels once, likewise.
        back_->FillRect(0, 0, 4, 4, 0, 0, 0xFF);
        // The refusal lasts until it is switched off, and the dirty rectangle must outlive the
        // failed Flip for the blue to appear without a redraw.
        presenter().SetBlitFails(true);
        draw_->Flip();
        std::snprintf(line, sizeof line, "Flip %x", static_cast<unsigned>(kDDErrGeneric));
        EXPECT_EQ(g_ErrorLog().GetLastMessage(), line);
        presenter().SetBlitFails(false);
        draw_->Flip();
        EXPECT_EQ(Shown(0, 0), 0x0000FFu);
    });
}

TEST_F(DrawTest, ADisplayChangeRebuildsTheSurfacesAndPutsThePictureBack) {
    RunGame([&] {
        back_->FillRect(7, 7, 1, 1, 0, 0xFF, 0);
        backend_.window().Post({platform::WM_ACTIVATEAPP, 0, 0});  // the picture is kept
        g_pApp->PumpMessage();
        back_->FillRect(8, 7, 1, 1, 0xFF, 0, 0);  // drawn after: lost with the rebuild
        backend_.window().Post({platform::WM_DISPLAYCHANGE, 0, 0});
        g_pApp->PumpMessage();
        EXPECT_EQ(g_ErrorLog().GetLastMessage(), "CDirectDrawManager::Reload");
        // back_ still points to the same object; the rebuild has given it new pixels.
        ASSERT_NE(back_->GetDDSurface(), nullptr);
        draw_->Flip();
        EXPECT_EQ(Shown(7, 7), 0x00FF00u);
        EXPECT_EQ(Shown(8, 7), 0u);
    });
}

TEST_F(DrawTest, PaintingTheWindowPresentsTheWholeBackSurface) {
    RunGame([&] {
        back_->FillRect(0, 0, 1024, 768, 0x11, 0x22, 0x33);
        // With nothing dirty and no Flip call, the picture can reach the screen through the paint
        // message alone.
        back_->ClearDirtyRect();
        backend_.window().Post({platform::WM_PAINT, 0, 0});
        g_pApp->PumpMessage();
        EXPECT_EQ(Shown(0, 0), 0x112233u);
        EXPECT_EQ(Shown(1023, 767), 0x112233u);
    });
}

TEST_F(DrawTest, TheFlipTaskRunsLastInPhaseZero) {
    RunGame([&] {
        CTaskManager& tasks = g_pApp->GetTaskList();
        ASSERT_EQ(tasks.AddTask(draw_, CDraw::kFlipPriority), 0);
        EXPECT_EQ(draw_->GetName(), "CDraw::Flip");
        // Being directly before the tail makes Flip the last task of the list, after the others
        // have drawn.
        EXPECT_EQ(draw_->GetNext(), tasks.GetTail());
        back_->FillRect(0, 0, 2, 2, 0xFF, 0xFF, 0);
        // Running the phase must perform the flip, as the test makes no direct call.
        tasks.RunPhase(0);
        EXPECT_EQ(Shown(1, 1), 0xFFFF00u);
        tasks.RemoveTask(draw_);
    });
}

}  // namespace
