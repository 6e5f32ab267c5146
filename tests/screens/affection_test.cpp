/*
 * Runs the whole game on the headless platform, over a folder built in memory, and judges the
 * affection screen by single pixels. AddScreen supplies the variables, a flat background and a
 * sprite sheet in which each look has one colour, so one pixel tells which sprite was drawn.
 * OpenWith then starts the play, sets the four values and waits for the screen. That order
 * matters, because the screen is opened from the running play and the values must be in place by
 * then. The tests check the sprites' places and the ways to close the screen.
 */
#include "screens/affection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/task_manager.h"
#include "game/variable_list.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "scene/game_main.h"
#include "tests/screens/screen_game.h"

namespace {

using game_testing::GameFolder;
using game_testing::Rgb8;
using screens_testing::RunScreenGame;
using screens_testing::RunUntil;
using screens_testing::ScreenPixel;

constexpr Rgb8 kBackground{40, 40, 40};
constexpr Rgb8 kCalm{200, 0, 0};     // sprites at source y 0
constexpr Rgb8 kSmiling{0, 160, 0};  // at 192
constexpr Rgb8 kSmitten{0, 0, 200};  // at 384
constexpr Rgb8 kCloseLit{250, 250, 250};
constexpr Rgb8 kClosePlain{120, 120, 120};

// The chip sheet: three bands of sprites, then the lit and plain close button.
game_testing::Bytes Chips() {
    // Three bands of 192 rows end at 576, and the last 32 rows hold the close button: lit for x
    // below 128, plain from there on. With a height of 608, a source rectangle one row off picks
    // up a neighbour's colour.
    constexpr int kW = 512, kH = 608;
    std::vector<uint8_t> bgr;
    std::vector<uint8_t> alpha(static_cast<size_t>(kW) * kH, 255);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const Rgb8 c = y < 192   ? kCalm
                           : y < 384 ? kSmiling
                           : y < 576 ? kSmitten
                           : x < 128 ? kCloseLit
                                     : kClosePlain;
            // The encoder is given blue, green, red for each pixel, with kW * 3 bytes to a row;
            // alpha goes separately, one byte a pixel, and is opaque throughout.
            bgr.push_back(static_cast<uint8_t>(c.b));
            bgr.push_back(static_cast<uint8_t>(c.g));
            bgr.push_back(static_cast<uint8_t>(c.r));
        }
    }
    return EncodeBmp(BmpVariant::k32, kW, kH, bgr.data(), kW * 3, alpha.data(), kW);
}

// The variable table and SetValue both build the name here, so the two spellings cannot drift
// apart.
std::string Heroine(const char* name) {
    return game_testing::Sjis((std::string("g_好感度_") + name).c_str());
}

void AddScreen(GameFolder& folder) {
    std::string variables = "kind,name,value,min,max\r\n";
    // The range of 0 to 9 is wider than the values that have a sprite, so a test can set 5 and see
    // what the screen does with it.
    for (const char* name : {"ヌペラ", "ゾルミ", "ガトゥ", "ぽるけ"})
        variables += "INT," + Heroine(name) + ",0,0,9\r\n";
    folder.archives["dat.arc"]["variable.csv"] = game_testing::ToBytes(variables);
    folder.archives["gra.arc"][game_testing::Sjis("好感度画面_bg.bmp")] =
        game_testing::SolidBmp(1024, 768, kBackground.r, kBackground.g, kBackground.b);
    folder.archives["gra.arc"][game_testing::Sjis("好感度チップセット.bmp")] = Chips();
}

// Opens the screen over the play with the heroines' values, and waits until it draws itself.
bool OpenWith(CGameApp& game, const std::array<int, 4>& values) {
    if (!e2e::StartPlayAfterFade(game, "main.txt"))
        return false;
    const char* names[] = {"ヌペラ", "ゾルミ", "ガトゥ", "ぽるけ"};
    for (size_t i = 0; i < values.size(); ++i)
        game.GetVariables().SetValue(Heroine(names[i]), values[i]);
    CLoveStatus& love = game.GetLoveStatus();
    return game.GetScene().Play().OpenAffection() &&
           RunUntil(game, [&] { return love.IsOpen() && love.m_state == 1; }) && game.StepFrame();
}

TEST(Affection, EachHeroineStandsAsHighAsHerValueSaysAndNoneOutsideZeroToFour) {
    platform::headless::InstallHeadless();
    GameFolder folder;
    AddScreen(folder);
    RunScreenGame(folder, [&] {
        CGameApp& game = *g_pGameApp;
        // The sprites start at x 50, 240, 430 and 620, and adding 64 probes well inside them.
        // Value 1 has its top at y 254 and values 3 and 4 at y 133, so the row above each top must
        // still be background.
        ASSERT_TRUE(OpenWith(game, {1, 3, 4, 5}));
        // Heroine 1 (value 1) from y 254; 2 and 3 (values 3 and 4) share the fondest sprite.
        EXPECT_EQ(ScreenPixel(game, 50 + 64, 254), kCalm);
        EXPECT_EQ(ScreenPixel(game, 50 + 64, 253), kBackground);
        EXPECT_EQ(ScreenPixel(game, 240 + 64, 133), kSmitten);
        EXPECT_EQ(ScreenPixel(game, 430 + 64, 133), kSmitten);
        EXPECT_EQ(ScreenPixel(game, 430 + 64, 132), kBackground);
        for (int y : {133, 200, 313, 400})
            EXPECT_EQ(ScreenPixel(game, 620 + 64, y), kBackground) << "value 5 shows no sprite";
        EXPECT_EQ(ScreenPixel(game, 700, 570), kClosePlain);
    });
}

TEST(Affection, TheCloseButtonAndTheRightButtonBothCloseIt) {
    for (const bool rightButton : {false, true}) {
        auto& backend = platform::headless::InstallHeadless();
        GameFolder folder;
        AddScreen(folder);
        RunScreenGame(folder, [&] {
            CGameApp& game = *g_pGameApp;
            ASSERT_TRUE(OpenWith(game, {0, 0, 0, 0}));
            // The mouse moves first and two frames pass, so the button can light up before the
            // click. The right-button round clicks at the same point, so it shows that this button
            // closes the screen there, not that it works anywhere.
            backend.window().PushMouseMove(700, 570);
            game.StepFrame();
            game.StepFrame();
            EXPECT_EQ(ScreenPixel(game, 700, 570), kCloseLit) << "the button lights up";
            const uint32_t down = rightButton ? platform::WM_RBUTTONDOWN : platform::WM_LBUTTONDOWN;
            const uint32_t up = rightButton ? platform::WM_RBUTTONUP : platform::WM_LBUTTONUP;
            backend.window().PushMouseButton(down, 700, 570);
            backend.window().PushMouseButton(up, 700, 570);
            CLoveStatus& love = game.GetLoveStatus();
            EXPECT_TRUE(RunUntil(
                game, [&] { return !love.IsOpen(); }, 60))
                << (rightButton ? "right button" : "close button");
            EXPECT_TRUE(RunUntil(game, [&] {
                // A closed screen is not enough: the scene has to be linked in the task list
                // again, or the play would stand still.
                return game.GetTaskList().IsLinked(&game.GetScene());
            })) << "the play goes on";
        });
    }
}

}  // namespace
