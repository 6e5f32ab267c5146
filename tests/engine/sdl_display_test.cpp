// The display on the real SDL backend, in a virtual X display: a picture drawn into the back
// surface and shown by the flip task must be in a screenshot of the window, in every screen
// format.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/bmp_codec.h"
#include "engine/dib.h"
#include "engine/direct_draw_manager.h"
#include "engine/draw.h"
#include "engine/qlm_app.h"
#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_presenter.h"
#include "platform/sdl/sdl_window.h"
#include "tests/engine/test_app.h"
#include "tests/support/xvfb.h"

// Last: the X11 headers behind it define macros (None, Bool, Status) that clash with others.
#include <SDL_syswm.h>
#undef None
#undef Bool
#undef Status

namespace {

constexpr const char* kChildVariable = "VELMORA_DISPLAY_TEST_UNDER_X";

// A 48 x 32 picture of 8 x 8 cells in the eight colours of full components, which every screen
// format shows exactly.
std::vector<uint8_t> PictureBgr() {
    std::vector<uint8_t> bgr(48 * 32 * 3);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 48; ++x) {
            const int colour = (x / 8 + y / 8 * 3) % 8;
            uint8_t* p = &bgr[(y * 48 + x) * 3];
            p[0] = colour & 1 ? 255 : 0;
            p[1] = colour & 2 ? 255 : 0;
            p[2] = colour & 4 ? 255 : 0;
        }
    }
    return bgr;
}

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// The window's contents as the X server has them, through ImageMagick's import.
bool TakeScreenshot(unsigned long window, Screenshot* out) {
    char command[128];
    std::snprintf(command, sizeof command,
                  "timeout 10 import -window 0x%lx -depth 8 ppm:- 2>/dev/null", window);
    FILE* pipe = ::popen(command, "r");
    if (!pipe)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    ::pclose(pipe);
    // "P6 <width> <height> 255" and one whitespace byte, then the pixels.
    std::string header(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64));
    std::istringstream in(header);
    std::string magic;
    int maxValue = 0;
    in >> magic >> out->width >> out->height >> maxValue;
    if (magic != "P6" || maxValue != 255 || !in)
        return false;
    const size_t start = static_cast<size_t>(in.tellg()) + 1;
    const size_t size = static_cast<size_t>(out->width) * out->height * 3;
    if (bytes.size() < start + size)
        return false;
    out->rgb.assign(bytes.begin() + start, bytes.begin() + start + size);
    return true;
}

// Where the picture stands in the screenshot, or (-1, -1). Components may differ by a little:
// screens of 16 bits widen them their own way (a 6-bit 63 may come back as 254).
std::pair<int, int> FindPicture(const Screenshot& shot, const std::vector<uint8_t>& bgr) {
    auto matches = [&](int ox, int oy) {
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 48; ++x) {
                const uint8_t* s = shot.At(ox + x, oy + y);
                const uint8_t* p = &bgr[(y * 48 + x) * 3];
                if (std::abs(s[0] - p[2]) > 8 || std::abs(s[1] - p[1]) > 8 ||
                    std::abs(s[2] - p[0]) > 8)
                    return false;
            }
        }
        return true;
    };
    for (int y = 0; y + 32 <= shot.height; ++y) {
        for (int x = 0; x + 48 <= shot.width; ++x) {
            if (matches(x, y))
                return {x, y};
        }
    }
    return {-1, -1};
}

using engine_testing::TestApp;

class SdlDisplay : public testing::TestWithParam<int> {};

TEST_P(SdlDisplay, ShowsAPictureThroughTheFlipTask) {
    if (!::getenv(kChildVariable))
        GTEST_SKIP() << "runs inside the virtual X display (SdlDisplayUnderXvfb)";
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::setenv("VELMORA_DISPLAY_DEPTH", std::to_string(GetParam()).c_str(), 1);
    std::unique_ptr<platform::Backend> backend = platform::sdl::CreateBackend();
    ASSERT_NE(backend, nullptr);
    platform::Install(std::move(backend));

    const std::vector<uint8_t> bgr = PictureBgr();
    const std::vector<uint8_t> file = EncodeBmp(BmpVariant::k24, 48, 32, bgr.data(), 48 * 3);
    CQLMApp::Setup(103, 1, 2);
    TestApp app;
    app.body = [&] {
        CDraw& draw = app.GetDraw();
        CDirectDrawSurface* back = draw.GetSecondarySurface();
        const int code = GetParam() == 16   ? 565
                         : GetParam() == 15 ? 555
                         : GetParam() == 24 ? 888
                                            : 8888;
        EXPECT_EQ(back->GetPixelFormat(), code);

        // The picture goes into the back surface the way the game's pictures do.
        CDirectDrawSurface picture;
        CDIB decoded;
        ASSERT_EQ(decoded.Decode(file.data(), file.size(), 1), 0);
        ASSERT_EQ(picture.Create(48, 32, kSystemMemory), 0);
        ASSERT_EQ(picture.CopyFromDIB(decoded), 0);
        back->Fill(0x80, 0x80, 0x80);
        DeviceContext from, to;
        ASSERT_EQ(picture.GetDC(&from), 0);
        ASSERT_EQ(back->GetDC(&to), 0);
        CopyBits(to, 100, 80, 48, 32, from, 0, 0);
        back->AddDirtyRect(0, 0, back->GetWidth(), back->GetHeight());

        CTaskManager& tasks = app.GetTaskList();
        ASSERT_EQ(tasks.AddTask(&draw, CDraw::kFlipPriority), 0);
        // A few seconds of frames at most, until the X server shows the picture.
        auto* window = dynamic_cast<platform::sdl::SdlWindow*>(&platform::Active().GetWindow());
        ASSERT_NE(window, nullptr);
        std::pair<int, int> found{-1, -1};
        Screenshot shot;
        for (int attempt = 0; attempt < 30 && found.first < 0; ++attempt) {
            for (int frame = 0; frame < 3; ++frame) {
                app.PumpMessage();
                // Every frame presents the whole picture again, as a window that was just
                // mapped needs.
                back->AddDirtyRect(0, 0, back->GetWidth(), back->GetHeight());
                tasks.RunPhase(0);
                tasks.RunPhase(1);
                tasks.EndFrame();
            }
            // Asked each time: the renderer may have made the window again on another X
            // window for its visual.
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            ASSERT_EQ(SDL_GetWindowWMInfo(window->sdl_window(), &info), SDL_TRUE);
            ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
            if (TakeScreenshot(info.info.x11.window, &shot))
                found = FindPicture(shot, bgr);
        }
        tasks.RemoveTask(&draw);
        EXPECT_EQ(shot.width, 1024);
        EXPECT_EQ(shot.height, 768);
        EXPECT_EQ(found, (std::pair<int, int>{100, 80}));
        // The grey around it is the back surface's, not the screen's black (16-bit screens
        // widen 0x80's top bits their own way).
        if (shot.width > 0) {
            EXPECT_NEAR(shot.At(90, 70)[0], 0x80, 8);
        }
        // SDL wants the renderer gone before the window.
        if (auto* presenter =
                dynamic_cast<platform::sdl::SdlPresenter*>(&platform::Active().GetPresenter()))
            presenter->ReleaseRenderer();
    };
    app.Run(1024, 768, CQLMApp::kCapsSystemMemory, 0, 1, 1280, 768);
    GetDirectDrawManager().ClearSurfaces();
    platform::Install(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Depths, SdlDisplay, testing::Values(32, 24, 16, 15));

// Starts a virtual X display and runs the tests above in it.
TEST(SdlDisplayUnderXvfb, FindsThePictureInAScreenshot) {
    if (::getenv(kChildVariable))
        GTEST_SKIP() << "already inside";
    if (test_support::FindInPath("xvfb-run").empty() || test_support::FindInPath("import").empty())
        GTEST_SKIP() << "xvfb-run or ImageMagick's import is not installed";
    // The GL driver the renderer loads leaves allocations behind when it is unloaded at exit,
    // from a library no longer there to name; leaks are checked by the other tests.
    const test_support::XvfbRun run = test_support::RunSelfUnderXvfb(
        "Depths/SdlDisplay.*", {std::string(kChildVariable) + "=1", "LSAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(run.started) << "the virtual display did not start";
    EXPECT_EQ(run.exitCode, 0) << "the picture was not found on X11 (output above)";
}

}  // namespace
