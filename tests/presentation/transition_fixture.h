#pragma once
// A running application on the headless backend, in one of the screen layouts the engine draws
// in, with its 1280-wide back surface as the screen and two screen-sized pictures, so that a
// transition runs frame by frame on the virtual clock exactly as in the game.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/direct_draw_surface.h"
#include "engine/qlm_app.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "tests/engine/screen_formats.h"
#include "tests/engine/test_app.h"

namespace presentation_testing {

inline constexpr int kWidth = 1024, kHeight = 768;

// The owner of a transition: counts its end callbacks and may act from inside one.
class Owner : public CTask {
public:
    int OnDone() {
        ++calls;
        if (duringCallback)
            duringCallback();
        return 1;
    }
    int calls = 0;
    std::function<void()> duringCallback;
};

inline pixel::Rgb PixelAt(CDirectDrawSurface& s, int x, int y) {
    DeviceContext dc;
    if (s.GetDC(&dc) != 0)
        return {};
    return pixel::Dispatch(dc.pixelFormat, pixel::Rgb{}, [&](auto traits) {
        return decltype(traits)::Load(dc.Row(y) + x * decltype(traits)::kBytes);
    });
}

inline std::string FormatName(const testing::TestParamInfo<engine_testing::ScreenFormat>& info) {
    return "Format" + std::to_string(info.param.code);
}

class TransitionTest : public testing::TestWithParam<engine_testing::ScreenFormat> {
protected:
    // Runs `body` inside the application, with the screen and both pictures made.
    void WithApp(std::function<void()> body) {
        backend.presenter().SetPixelLayout(GetParam().layout);
        app.body = [this, body = std::move(body)] {
            screen = app.GetDraw().GetSecondarySurface();
            ASSERT_EQ(screen->GetWidth(), 1280);
            ASSERT_EQ(screen->GetPixelFormat(), GetParam().code);
            ASSERT_EQ(oldPicture.Create(kWidth, kHeight, kSystemMemory), 0);
            ASSERT_EQ(newPicture.Create(kWidth, kHeight, kSystemMemory), 0);
            screen->Fill(7, 7, 7);
            oldPicture.Fill(200, 40, 10);
            newPicture.Fill(10, 90, 240);
            body();
            oldPicture.Release();
            newPicture.Release();
        };
        CQLMApp::Setup(103, 1, 2);
        app.Run(kWidth, kHeight, CQLMApp::kCapsSystemMemory, 0, 1, 1280, 768);
    }
    // Lets `ms` pass and runs one frame of phase 1.
    void Frame(uint32_t ms) {
        backend.clock().Advance(ms);
        app.GetTaskList().RunPhase(1);
    }
    // The milliseconds since now until `task` has left the run, one frame per millisecond.
    template <typename Task>
    uint32_t MsUntilEnded(Task& task, uint32_t limit = 10000) {
        for (uint32_t ms = 1; ms <= limit; ++ms) {
            Frame(1);
            if (!task.IsRunning())
                return ms;
        }
        return 0;
    }
    void Click(CScreenTask& task) { task.WndProc(nullptr, platform::WM_LBUTTONUP, 0, 0); }
    pixel::Rgb At(int x, int y) { return PixelAt(*screen, x, y); }
    pixel::Rgb Old(int x = 0, int y = 0) { return PixelAt(oldPicture, x, y); }
    pixel::Rgb New(int x = 0, int y = 0) { return PixelAt(newPicture, x, y); }

    platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    engine_testing::TestApp app;
    CDirectDrawSurface* screen = nullptr;
    CDirectDrawSurface oldPicture, newPicture;
    Owner owner;
};

}  // namespace presentation_testing
