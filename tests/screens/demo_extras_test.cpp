// The extras screens on the demo game as built: their lists and layouts are read, the story's
// variables and seen pictures unlock their cells, and the music mode plays the demo's movie.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "game/event_cg_list.h"
#include "game/system_data.h"
#include "game/variable_list.h"
#include "presentation/movie_player.h"
#include "scene/game_main.h"
#include "screens/cg_gallery.h"
#include "screens/music_mode.h"
#include "screens/scene_replay.h"
#include "screens/treasure_collection.h"
#include "tests/screens/extras_fixture.h"
#include "tests/support/build_folder.h"

namespace {

using namespace extras_testing;

// Adds the built demo to the small game of ExtrasTest. SetUp only fills the folder. The game
// itself starts when a test calls Run, which writes the folder out, enters it and runs the body
// inside the application.
class DemoExtrasTest : public ExtrasTest {
protected:
    // GTEST_SKIP returns from SetUp at once, so without a built demo nothing is copied and the
    // test body does not run.
    void SetUp() override {
        if (!folder.UseBuiltDemo())
            GTEST_SKIP() << "the demo game is not built";
        folder.movieIni.clear();  // movies on
        // Called without options, copy creates the target directory and takes the files directly
        // inside it, not those of subdirectories. It throws when the source is missing.
        std::filesystem::copy(test_support::BinaryDir() / "demo" / "movie",
                              folder.game() / "movie");
    }
};

// One game carries all four screens in turn, so variables set for one screen still hold for the
// next. Each of the first three is closed, or has left the task list, before the next one opens.
TEST_F(DemoExtrasTest, TheStoryUnlocksTheGalleryAndTheReplaysAndTheMusicModePlaysItsMovie) {
    Run([&](ExtrasGame& game) {
        CModeCg& gallery = game.GetModeCg();
        ASSERT_EQ(gallery.Open(nullptr, nullptr, 1), 1);
        ASSERT_TRUE(RunUntilRunning(game, gallery, CModeCg::kRun));
        EXPECT_EQ(gallery.CellOf(0, 0).names.size(), 1u) << "page 0 comes before the first 【";
        EXPECT_EQ(gallery.CellOf(1, 0).names.size(), 2u);
        EXPECT_EQ(gallery.IsUnlocked(0, 0), 0);
        // Only the garden picture is marked as seen. That is enough for cell 0, while cell 1 also
        // lists another picture and stays locked.
        game.GetScene().GetSystemData().SetCgSeen(game.GetEventCgList().Find("ev_garden.bmp"));
        EXPECT_EQ(gallery.IsUnlocked(0, 0), 1);
        EXPECT_EQ(gallery.IsUnlocked(0, 1), 0) << "the all cell needs the sky as well";
        // Cell 2 hangs on a story variable instead of a seen picture, so setting the value unlocks
        // it without a frame in between.
        game.GetVariables().SetValue("g_ex_forest", 1);
        EXPECT_EQ(gallery.IsUnlocked(0, 2), 1);
        EXPECT_EQ(gallery.Close(), 1);

        CModeScene& replay = game.GetModeScene();
        ASSERT_EQ(replay.Open(nullptr, nullptr, 1), 1);
        // Nothing is set for this cell here: g_ex_forest, set to 1 for the gallery above, already
        // opens the first replay.
        EXPECT_EQ(replay.IsUnlocked(0, 0), 1);
        EXPECT_EQ(replay.IsUnlocked(0, 1), 0);
        game.GetVariables().SetValue("g_ex_town", 1);
        EXPECT_EQ(replay.IsUnlocked(0, 1), 1);
        EXPECT_EQ(replay.Close(), 1);

        CModeRemix& treasures = game.GetModeRemix();
        // Set before Open, because the count of collected treasures is read right after it, with
        // no frame stepped.
        game.GetVariables().SetValue("g_ts001", 1);
        ASSERT_EQ(treasures.Open(nullptr, nullptr, 1), 1);
        EXPECT_EQ(treasures.m_collected, 1);
        ASSERT_TRUE(RunUntilRunning(game, treasures, CModeRemix::kRun));
        // The treasure collection has no forced close; its own button ends it.
        treasures.DoAction(CModeRemix::kRowClose);
        // The action only starts the closing. Frames have to run until the screen has left the
        // task list, or the music mode would open over it.
        ASSERT_TRUE(RunUntil(game, [&] { return !game.GetTaskList().IsLinked(&treasures); }));

        CModeSound& music = game.GetModeSound();
        ASSERT_EQ(music.Open(nullptr, nullptr), 1);
        ASSERT_TRUE(RunUntilRunning(game, music, CModeSound::kRun));
        EXPECT_EQ(music.Entry(3).file, "music.mpg");
        // Rows of entries start at kFirstEntryRow, so adding 3 picks the same entry whose file was
        // checked above. The movie must be linked as soon as DoAction returns.
        music.DoAction(CModeSound::kFirstEntryRow + 3);
        EXPECT_TRUE(game.GetTaskList().IsLinked(&game.GetMovie())) << "the demo's movie plays";
        EXPECT_TRUE(RunUntil(
            game,
            [&] {
                // The condition is asked before each frame, so the limit of 2000 frames gives the
                // movie at least two seconds of real time however fast the headless frames go by.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return !game.GetTaskList().IsLinked(&game.GetMovie());
            },
            2000))
            << "to its end";
        EXPECT_EQ(game.GetMovie().m_finished, 1);
    });
}

// Checks the demo's real layouts against its real pictures, so that a button moved in one and not
// in the other shows up as a rectangle that leaves its sheet.
TEST_F(DemoExtrasTest, EveryButtonTheScreensDrawLiesInsideItsChipSheet) {
    Run([&](ExtrasGame& game) {
        const struct {
            const char* layout;
            const char* chips;
            // Both ends of the range are included: rows 5 to 22 of the music mode are 18 rows.
            int firstDrawn;
            int lastDrawn;
        } screens[] = {
            {"system6-1.lib", "gallery_chip.bmp", 1, 3},
            {"system6-2.lib", "scene_chip.bmp", 1, 3},
            {"system6-3.lib", "bgm_chip.bmp", 5, 22},
            {"system6-4.lib", "item_main01.bmp", 1, 6},
        };
        for (const auto& screen : screens) {
            LayoutTable<29> table;
            ASSERT_EQ(table.Load(screen.layout), 1) << screen.layout;
            CDirectDrawSurface sheet;
            ASSERT_EQ(game.LoadSurface(screen.chips, sheet, nullptr), 1) << screen.chips;
            int drawn = 0;
            for (int row = screen.firstDrawn; row <= screen.lastDrawn; ++row) {
                for (const LayoutLook& look : table[row].looks) {
                    // A look of zero width is one the row does not have, so its other numbers are
                    // not checked.
                    if (look.w == 0)
                        continue;
                    ++drawn;
                    // The far edge may touch the border of the sheet: a look at 960 that is 64
                    // wide ends at 1024 and fits a sheet 1024 wide.
                    EXPECT_TRUE(look.srcX >= 0 && look.srcY >= 0 &&
                                look.srcX + look.w <= sheet.GetWidth() &&
                                look.srcY + look.h <= sheet.GetHeight())
                        << screen.layout << " row " << row;
                    EXPECT_TRUE(look.x >= 0 && look.y >= 0 && look.x + look.w <= 1024 &&
                                look.y + look.h <= 768)
                        << screen.layout << " row " << row;
                }
            }
            // Without this count a layout whose looks were all empty would pass with nothing
            // checked.
            EXPECT_GT(drawn, 0) << screen.layout;
        }
    });
}

TEST_F(DemoExtrasTest, AReplayOfTheDemoPlaysToItsEndAndComesBackToTheReplayScreen) {
    Run([&](ExtrasGame& game) {
        // Set before the screen opens, so that the first cell is unlocked when it is clicked.
        game.GetVariables().SetValue("g_ex_forest", 1);
        CModeScene& replay = game.GetModeScene();
        ASSERT_EQ(replay.Open(nullptr, nullptr, 1), 1);
        ASSERT_TRUE(RunUntilRunning(game, replay, CModeScene::kRun));
        ClickAt(game, 60, 120);  // the first cell of the demo's layout
        CGameMain& scene = game.GetScene();
        ASSERT_EQ(scene.GetExtrasMode(), CGameMain::kSceneReplay);
        EXPECT_EQ(game.GetVariables().GetValue("g_scene_no"), 1);
        // The player reads on (as the input mapping's advance asks) until the scene's title
        // return brings the screen back.
        for (int click = 0; click < 40 && !game.GetTaskList().IsLinked(&replay); ++click) {
            // The scene is not linked in every round, for it has left the list by the time the
            // replay screen is back. An advance is asked for only while it runs.
            if (game.GetTaskList().IsLinked(&scene))
                scene.RequestAdvance(0);
            for (int frame = 0; frame < 20; ++frame)
                game.StepFrame();
        }
        ASSERT_TRUE(RunUntilRunning(game, replay, CModeScene::kRun));
        EXPECT_FALSE(game.GetTaskList().IsLinked(&scene));
        EXPECT_EQ(scene.GetExtrasMode(), CGameMain::kNormalPlay);
        // ExtrasGame notes each call of StartTitle, so an empty list shows that the scene's title
        // return led to the replay screen and not to the title.
        EXPECT_TRUE(game.titleStarts.empty());
    });
}

}  // namespace
