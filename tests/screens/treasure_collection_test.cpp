// The treasure collection, which only its test opens (nothing in the game does): the count and
// its thresholds for the background and the two bonus scripts, the scroll and its thumb, and
// the return from a bonus script.

#include "screens/treasure_collection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/variable_list.h"
#include "scene/game_main.h"
#include "tests/screens/extras_fixture.h"

namespace {

using namespace extras_testing;
using game_testing::Picture;
using game_testing::Rgb8;

// Ordered by the count each picture stands for, so a row's `completion` is an index here: 49 found
// falls in entry 3 (37-49), 50 has entry 4 to itself, 99 is in entry 8 and 100 takes entry 9.
constexpr const char* kCompletions[] = {
    "system01zolvi0-12.bmp",   "system01quenta13-24.bmp", "system01ulo25-36.bmp",
    "system01fendra37-49.bmp", "system01fendra50.bmp",    "system01ulo51-62.bmp",
    "system01quenta63-74.bmp", "system01zolvi75-86.bmp",  "system01fendra87-99.bmp",
    "system01fullcomp.bmp",
};
// Completion picture k is this colour, so the background tells which one was chosen.
Rgb8 CompletionColour(int k) {
    // Red runs from 10 for k = 0 to 190 for k = 9, so each picture differs from the others and
    // from black, and the value fits a byte.
    return {20 * k + 10, 0, 0};
}
// The same colour fills item_main01.bmp below. Completion pictures have no green or blue, so this
// colour at a button's place means that the button was drawn.
constexpr Rgb8 kChips{0, 200, 200};
// These points lie 10 pixels inside the bonus1 and bonus2 rectangles of the layout table, at (600,
// 300) and (600, 400). They serve both as pixels to read and as places to click.
constexpr int kBonusX = 610;
constexpr int kBonus1Y = 310;
constexpr int kBonus2Y = 410;

// Pads to three digits: 7 gives g_ts007 and 100 gives g_ts100.
std::string TreasureName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "g_ts%03d", n);
    return name;
}

class TreasureTest : public ExtrasTest {
protected:
    TreasureTest() {
        std::string variables =
            "kind,name,value,min,max\r\nINT,g_scene_mode,0,0,1\r\n"
            "INT,g_scene_page,0,0,9\r\nINT,g_scene_no,0,0,99\r\n";
        // The maximum of 9 leaves room for the value 2 that Collect stores.
        for (int n = 1; n <= 100; ++n)
            variables += "INT," + TreasureName(n) + ",0,0,9\r\n";
        folder.archives["dat.arc"]["variable.csv"] = ToBytes(variables);
        auto& gra = folder.archives["gra.arc"];
        for (int k = 0; k < 10; ++k) {
            const Rgb8 c = CompletionColour(k);
            gra[kCompletions[k]] = Picture(1024, 768, static_cast<uint8_t>(c.r), 0, 0);
        }
        gra["item_main01.bmp"] = Picture(512, 512, 0, 200, 200, 255);
        gra["treasure_sum.bmp"] = Picture(430, 2280, 255, 255, 255);
        // The clicks in the tests aim into these x, y, w, h rectangles: (480, 45) is in "up",
        // (480, 605) in "down" and (920, 90) in "close". Moving a rectangle here means moving
        // those points too.
        folder.archives["system.arc"]["system6-4.lib"] = game_testing::LayoutTable(
            "6,treasure\nname,sheet,x,y,w,h,nx,ny,hx,hy,px,py,dx,dy\n"
            "up,0,470,40,30,20,300,0,300,20,300,40\n"
            "down,0,470,600,30,20,300,0,300,20,300,40\n"
            "fade,0,900,20,60,40,300,0,300,40,300,80\n"
            "close,0,900,80,60,40,300,0,300,40,300,80\n"
            "bonus1,0,600,300,100,40,300,0,300,40,300,80\n"
            "bonus2,0,600,400,100,40,300,0,300,40,300,80\n");
        folder.archives["msg.arc"]["sp1.txt"] = ToBytes(Sjis("[start]\r\nおまけ一。<KW>\r\n"));
        folder.archives["msg.arc"]["sp2.txt"] = ToBytes(Sjis("[start]\r\nおまけ二。<KW>\r\n"));
    }

    // The treasures 1 to `found` collected, and one more variable at 2, which is no treasure.
    static void Collect(ExtrasGame& game, int found) {
        for (int n = 1; n <= found; ++n)
            game.GetVariables().SetValue(TreasureName(n), 1);
        // A count of all nonzero values would be one too high: with 49 found, g_ts050 holds 2 and
        // would wrongly reach the first bonus. At 100 the table has no next variable to set.
        if (found < 100)
            game.GetVariables().SetValue(TreasureName(found + 1), 2);
    }
    // With `first` 1 the grid starts at the top, with 0 it keeps its last scroll position. False
    // means that Open refused or the screen never reached kRun.
    static bool OpenTreasures(ExtrasGame& game, int first = 1) {
        if (game.GetModeRemix().Open(nullptr, nullptr, first) != 1)
            return false;
        return RunUntilRunning(game, game.GetModeRemix(), CModeRemix::kRun);
    }
};

TEST_F(TreasureTest, TheCountChoosesTheBackgroundAndTheBonusScriptsAt50And100) {
    // The rows sit on both sides of each threshold: 49 and 50, then 99 and 100.
    const struct {
        int found;
        int completion;  // index into kCompletions
        bool bonus1;
        bool bonus2;
    } rows[] = {
        {49, 3, false, false},
        {50, 4, true, false},
        {99, 8, true, false},
        {100, 9, true, true},
    };
    for (const auto& row : rows) {
        Run([&](ExtrasGame& game) {
            Collect(game, row.found);
            ASSERT_TRUE(OpenTreasures(game));
            CModeRemix& treasures = game.GetModeRemix();
            EXPECT_EQ(treasures.m_collected, row.found);
            // No layout rectangle reaches this point, the widest ending at x = 960, so the pixel
            // read there is the background's.
            MoveTo(game, 1000, 700);
            EXPECT_EQ(BackPixel(game, 1000, 700), CompletionColour(row.completion)) << row.found;
            EXPECT_EQ(BackPixel(game, kBonusX, kBonus1Y) == kChips, row.bonus1) << row.found;
            EXPECT_EQ(BackPixel(game, kBonusX, kBonus2Y) == kChips, row.bonus2) << row.found;

            CGameMain& scene = game.GetScene();
            // Scrolls down one row first, so that the m_top of 0 after the return shows a real
            // reset.
            ClickAt(game, 480, 605);
            ASSERT_EQ(treasures.m_top, 1);
            ClickAt(game, kBonusX, kBonus2Y);
            // The scene's extras mode becomes kTreasureCollection only when a bonus starts. Bonus
            // 2 is tried first, and bonus 1 only where that click must do nothing, so a row starts
            // at most one script.
            EXPECT_EQ(scene.GetExtrasMode() == CGameMain::kTreasureCollection, row.bonus2);
            if (!row.bonus2) {
                ClickAt(game, kBonusX, kBonus1Y);
                EXPECT_EQ(scene.GetExtrasMode() == CGameMain::kTreasureCollection, row.bonus1)
                    << row.found;
            }
            if (!row.bonus1) {
                EXPECT_EQ(treasures.m_state, CModeRemix::kRun) << "no bonus below 50";
                // Leaves this row's lambda only; the loop goes on with the next row.
                return;
            }
            EXPECT_TRUE(RunUntilLinked(game, scene, 100));
            EXPECT_EQ(scene.Play().script.FileName(), row.bonus2 ? "sp2.txt" : "sp1.txt");
            // The return from the bonus comes back here, at the top of the grid.
            scene.ReturnToTitle();
            EXPECT_TRUE(RunUntilRunning(game, treasures, CModeRemix::kRun));
            EXPECT_EQ(treasures.m_top, 0);
            // No title start was recorded, so the return led to the treasures and not to the
            // title.
            EXPECT_TRUE(game.titleStarts.empty());
        });
    }
}

TEST_F(TreasureTest, TheGridScrollsToRow16WhereTheThumbSitsAt470) {
    Run([&](ExtrasGame& game) {
        ASSERT_TRUE(OpenTreasures(game));
        CModeRemix& treasures = game.GetModeRemix();
        ClickAt(game, 480, 45);
        EXPECT_EQ(treasures.m_top, 0) << "not above the first row";
        // Four clicks more than the 16 rows, to show that the scroll stops at the end.
        for (int n = 0; n < 20; ++n)
            ClickAt(game, 480, 605);
        EXPECT_EQ(treasures.m_top, 16);
        EXPECT_EQ(treasures.m_thumbY, 470);
        ClickAt(game, 480, 45);
        EXPECT_EQ(treasures.m_top, 15);
        // A row moves the thumb 29 pixels, so row 15 puts it at 435. Row 16 would give 464, but
        // the last row uses the end of the track, 470.
        EXPECT_EQ(treasures.m_thumbY, 15 * 29);

        // Dragged by its thumb, the grid follows the mouse; the release is no click.
        const int thumbY = treasures.m_thumbY + 76;
        // The track starts at y = 76, so the thumb's top is at 435 + 76 = 511 on the screen, and
        // it is grabbed 5 pixels below that.
        MoveTo(game, 490, thumbY + 5);
        backend.window().PushMouseButton(platform::WM_LBUTTONDOWN, 490, thumbY + 5);
        game.StepFrame();
        game.StepFrame();
        EXPECT_EQ(treasures.m_dragging, 1);
        // Taking off the track's 76 and the grab offset of 5 leaves a thumb position of 58, which
        // is 2 rows of 29.
        MoveTo(game, 490, 76 + 5 + 58);
        EXPECT_EQ(treasures.m_thumbY, 58);
        EXPECT_EQ(treasures.m_top, 2);
        backend.window().PushMouseButton(platform::WM_LBUTTONUP, 490, 76 + 5 + 58);
        game.StepFrame();
        EXPECT_EQ(treasures.m_dragging, 0);
        EXPECT_EQ(treasures.m_top, 2);

        // Opened again where it was; the close button starts the title.
        ClickAt(game, 920, 90);
        EXPECT_TRUE(RunUntil(game, [&] { return !game.GetTaskList().IsLinked(&treasures); }));
        EXPECT_EQ(game.titleStarts, std::vector<int>{1});
        // Passing 0 keeps row 2 and thumb 58 from the drag, though the screen was closed in
        // between.
        ASSERT_TRUE(OpenTreasures(game, 0));
        EXPECT_EQ(treasures.m_top, 2);
        EXPECT_EQ(treasures.m_thumbY, 58);
    });
}

}  // namespace
