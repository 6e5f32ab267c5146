/*
 * Checks the panic cover by comparing screen pixels over a running play with a dialog open: active
 * without a picture it changes nothing, with a picture it hides the frame, and inactive it lets
 * the game show again.
 */
#include "screens/panic_cover.h"

#include <gtest/gtest.h>

#include "engine/task_manager.h"
#include "screens/yes_no_dialog.h"
#include "tests/screens/screen_game.h"

namespace {

using game_testing::GameFolder;
using game_testing::Rgb8;
using screens_testing::RunScreenGame;
using screens_testing::ScreenPixel;

TEST(PanicCover, WhileActiveItsPictureCoversEverythingDrawnThatFrame) {
    platform::headless::InstallHeadless();
    GameFolder folder;
    RunScreenGame(folder, [&] {
        CGameApp& game = *g_pGameApp;
        ASSERT_TRUE(e2e::StartPlayAfterFade(game, "main.txt"));
        CPanicManager& panic = game.GetPanic();
        ASSERT_TRUE(game.GetTaskList().IsLinked(&panic)) << "it runs for the whole game";
        // The dialog draws above the scene and the screens; the cover still lies over it.
        ASSERT_EQ(game.GetYesNo().Open(2), 1);
        game.StepFrame();
        // Taken before the cover is active, as the reference for the next check.
        const Rgb8 scene = ScreenPixel(game, 512, 384);

        panic.SetActive(1);
        game.StepFrame();
        EXPECT_EQ(ScreenPixel(game, 512, 384), scene) << "no panic picture, nothing covered";

        CDirectDrawSurface& picture = game.GetPanicPicture();
        ASSERT_EQ(picture.Create(CGameApp::kScreenWidth, CGameApp::kScreenHeight, kSystemMemory),
                  0);
        picture.Fill(12, 34, 56);
        game.StepFrame();
        EXPECT_EQ(game.IsPanicActive(), 1);
        // The two opposite corners and the middle; (1023, 767) is the last pixel of a 1024 by 768
        // screen, so a cover one pixel short would fail.
        for (const auto& [x, y] : {std::pair{0, 0}, {512, 384}, {1023, 767}})
            EXPECT_EQ(ScreenPixel(game, x, y), (Rgb8{12, 34, 56})) << x << "," << y;

        // The picture still exists here, so only the flag can uncover the game.
        panic.SetActive(0);
        game.StepFrame();
        EXPECT_NE(ScreenPixel(game, 512, 384), (Rgb8{12, 34, 56})) << "inactive, the game shows";
        picture.Release();
    });
}

}  // namespace
