// The demo's text script on the headless backend with the installed Japanese fonts: the story
// text shows in the message window of the presented frames, revealed glyph by glyph, with the
// speaker's name in its box, and an advance shows the rest of the page at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "platform/fonts.h"
#include "platform/headless/headless_backend.h"
#include "scene/game_main.h"
#include "tests/e2e/play_start.h"
#include "tests/game/game_folder.h"

namespace {

using game_testing::GameFolder;

// The demo's main window: at (0, 548), its text from (40, 64) inside, its name box at (96, 12).
struct Box {
    int x, y, w, h;
};
constexpr Box kTextArea{60, 548 + 70, 930, 140};
constexpr Box kNameBox{96, 548 + 12, 256, 36};

// Light pixels: the white text on the grey window.
int InkIn(const platform::headless::Frame& frame, Box box) {
    int ink = 0;
    for (int y = box.y; y < box.y + box.h; ++y) {
        for (int x = box.x; x < box.x + box.w; ++x) {
            const uint32_t rgb = frame.Rgb(x, y);
            if (((rgb >> 16) & 0xFF) > 200 && ((rgb >> 8) & 0xFF) > 200 && (rgb & 0xFF) > 200)
                ++ink;
        }
    }
    return ink;
}

class TextGame : public CGameApp {
public:
    std::function<void(TextGame&)> afterFrame;
    uint64_t start = 0;  // the frame the play's text began with

    int Main() override {
        if (!StartGame())
            return 0;
        e2e::StartPlayAfterFade(*this, "text.txt");
        start = GetFrameCount();
        while (GetTaskList().IsLinked(&GetScene()) && GetFrameCount() < start + 120) {
            StepFrame();
            afterFrame(*this);
        }
        EndGame();
        return 0;
    }
};

TEST(TextPlayTest, TheStoryTextShowsInTheMessageWindow) {
    auto& backend = platform::headless::InstallHeadless();
    auto fonts = platform::MakeSystemFonts();
    if (fonts->JapaneseFaces().empty())
        GTEST_SKIP() << "no Japanese face is installed";
    backend.SetFonts(std::move(fonts));

    GameFolder folder;
    // The built demo's archives: its scripts, pictures, sounds and tables.
    ASSERT_TRUE(folder.UseBuiltDemo());
    folder.Write();

    // Ink of the text and the name box after each frame, by frame number.
    std::map<uint64_t, int> ink;
    std::map<uint64_t, int> names;
    TextGame game;
    game.afterFrame = [&](TextGame& g) {
        const platform::headless::Frame& frame = backend.presenter().LastFrame();
        const uint64_t n = g.GetFrameCount() - g.start;
        if (!frame.pixels.empty()) {
            ink[n] = InkIn(frame, kTextArea);
            names[n] = InkIn(frame, kNameBox);
        }
        // The first page is shown whole by frame 20: the player moves on to the second, and
        // half-way through its reveal asks for the whole of it.
        if (n == 20 || n == 30)
            g.GetScene().RequestAdvance(0);
        if (n == 45)
            g.GetScene().Quit();
    };
    e2e::RunIn(folder, game);

    // A frame is shown in the frame after the one that drew it.
    ASSERT_TRUE(ink.count(45));
    const int window = ink[3];  // the empty window's own light rim
    EXPECT_GT(window, 0);
    // The first page reveals a glyph a frame, each fading in: more ink from frame to frame.
    EXPECT_GT(ink[10], window);
    EXPECT_GT(ink[14], ink[10]);
    EXPECT_GT(ink[18], ink[14]);
    EXPECT_GT(names[5], 0) << "the speaker's name shows in its box";
    // The second page after the first advance: growing, then whole right after the second.
    EXPECT_EQ(ink[23], window) << "the first page was cleared";
    EXPECT_GT(names[23], names[5]) << "a longer name for the second speaker";
    EXPECT_GT(ink[31], ink[29]);
    EXPECT_GT(ink[32] - window, 3 * (ink[31] - window));
    EXPECT_EQ(ink[32], ink[45]) << "nothing was left to reveal";
}

}  // namespace
