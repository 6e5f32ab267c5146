// The CG gallery: which cells unlock and how they look, the viewer's steps through a group's
// seen pictures and its scroll, a script cell's replay and its return, and the close.

#include "screens/cg_gallery.h"

#include <gtest/gtest.h>

#include <string>

#include "game/system_data.h"
#include "game/variable_list.h"
#include "scene/game_main.h"
#include "tests/screens/extras_fixture.h"

namespace {

using namespace extras_testing;
using game_testing::Picture;
using game_testing::Rgb8;

// The background, lock tile and thumbnail sheets are each filled with one of these colours in the
// constructor below, so a single pixel of a cell tells which of the three was drawn there. A
// colour changed here has to change in its Picture call too.
constexpr Rgb8 kBackground{0, 0, 255};
constexpr Rgb8 kLockTile{255, 0, 0};
constexpr Rgb8 kThumbnail{0, 255, 0};

// Pictures of the event-CG list by their place in it.
enum Seen { kEv1 = 0, kEv2 = 1, kEv3 = 2, kSmall = 3, kFirstNumbered = 4 };

std::string NumberedName(int n) {
    return "p" + std::to_string(n) + ".bmp";
}

// Builds a game folder of flat-coloured pictures and hand-written lists, so that a test can mark
// pictures as seen and read the result from a cell's pixel or from the width of the viewer's
// picture. The sizes matter: ev1 and ev2 are exactly as large as the 1024 x 768 screen, ev3 is
// larger and small.bmp is smaller.
class CgGalleryTest : public ExtrasTest {
protected:
    CgGalleryTest() {
        auto& gra = folder.archives["gra.arc"];
        gra["GALLERY_BG.bmp"] = Picture(1024, 768, 0, 0, 255);
        gra["gallery_chip.bmp"] = Picture(512, 256, 255, 0, 0, 255);
        gra["GALLERY_thum.bmp"] = Picture(640, 2400, 0, 255, 0);
        gra["ev1.bmp"] = Picture(1024, 768, 255, 255, 255);
        gra["ev2.bmp"] = Picture(1024, 768, 128, 128, 128);
        gra["ev3.bmp"] = Picture(1200, 900, 255, 255, 0);
        gra["small.bmp"] = Picture(800, 600, 255, 0, 255);
        // Of the numbered names this one alone has a picture behind it, because it is the one the
        // viewer is expected to load; the others are listed but never shown.
        gra[NumberedName(64)] = Picture(1024, 768, 10, 20, 30);
        folder.archives["system.arc"]["system6-1.lib"] = game_testing::LayoutTable(GridLayout());

        // Three heading lines come before the pictures, and the index that See takes counts from
        // the line after them: ev1.bmp is 0, small.bmp is 3 and p1.bmp is 4. The Seen enum has to
        // follow this order.
        std::string events =
            "list\r\nabout\r\nname\r\nev1.bmp\r\nev2.bmp\r\nev3.bmp\r\nsmall.bmp\r\n";
        // Seventy names are six more than the 64 a cell keeps, so p65 to p70 must be dropped.
        std::string full = "6,numbered,ＣＳＶ参照";
        for (int n = 1; n <= 70; ++n) {
            events += NumberedName(n) + "\r\n";
            full += "," + NumberedName(n);
        }
        folder.archives["dat.arc"][Sjis("イベントＣＧリスト.csv")] = ToBytes(events);
        // The number that starts a row is one above its cell index, so row 1 is cell 0; the
        // heading near the end begins the second page. Row 3 names a script and the two variables
        // that can unlock it, and row 4 leaves its cell empty.
        folder.archives["dat.arc"][Sjis("CGリストグループ1.csv")] =
            ToBytes(Sjis(("CGリスト\r\nno,name,type,names\r\n-\r\n"
                          "1,group,ＣＳＶ参照,ev1.bmp,ev2.bmp,ev3.bmp\r\n"
                          "2,全部の二枚,ＣＳＶ参照,ev1.bmp,ev2.bmp\r\n"
                          "3,replay.txt,フラグ,f_seen_b,f_seen_a\r\n"
                          "4,×,ＣＳＶ参照,ev1.bmp\r\n"
                          "5,small,ＣＳＶ参照,small.bmp\r\n" +
                          full +
                          "\r\n"
                          "【二ページ】\r\n"
                          "1,later,ＣＳＶ参照,ev1.bmp\r\n")
                             .c_str()));
    }

    // Opens the gallery from the title as the title does and runs it until it has faded in.
    static bool OpenGallery(ExtrasGame& game, int first = 1) {
        CModeCg& gallery = game.GetModeCg();
        if (gallery.Open(nullptr, nullptr, first) != 1)
            return false;
        return BackOnTheGrid(game);
    }
    // Frames until the grid runs again after its fade.
    static bool BackOnTheGrid(ExtrasGame& game) {
        return RunUntilRunning(game, game.GetModeCg(), CModeCg::kRun);
    }
    // Clicks cell `cell` and runs until the viewer shows its picture (or the grid is back).
    void ClickCell(ExtrasGame& game, int cell) {
        ClickAt(game, CellX(cell) + 10, CellY(cell) + 10);
        // This waits for the gallery to be back in the task list, whatever it then shows, so a
        // caller still has to check m_state or call BackOnTheGrid to learn where the click led.
        RunUntilLinked(game, game.GetModeCg());
    }
    static void See(ExtrasGame& game, int index) {
        game.GetScene().GetSystemData().SetCgSeen(index);
    }
};

TEST_F(CgGalleryTest, CellsUnlockByTheirPicturesAndAnAllCellOnlyOnceEveryPictureIsSeen) {
    Run([&](ExtrasGame& game) {
        See(game, kEv1);
        ASSERT_TRUE(OpenGallery(game));
        CModeCg& gallery = game.GetModeCg();
        EXPECT_EQ(gallery.IsUnlocked(0, 0), 1) << "one seen picture unlocks a group";
        EXPECT_EQ(gallery.IsUnlocked(0, 1), 0) << "the all cell waits for its second picture";
        EXPECT_EQ(gallery.IsUnlocked(0, 2), 0) << "no variable of the replay cell is 1";
        EXPECT_EQ(BackPixel(game, CellX(0) + 5, CellY(0) + 5), kThumbnail);
        EXPECT_EQ(BackPixel(game, CellX(1) + 5, CellY(1) + 5), kLockTile);
        EXPECT_EQ(BackPixel(game, CellX(3) + 5, CellY(3) + 5), kBackground) << "an empty cell";

        // The page is already up when this picture becomes seen. IsUnlocked answers from the
        // current data at once, while the cell's pixel is checked only after the two clicks below
        // have gone to the next page and back.
        See(game, kEv2);
        EXPECT_EQ(gallery.IsUnlocked(0, 1), 1);
        game.GetVariables().SetValue("f_seen_a", 2);
        EXPECT_EQ(gallery.IsUnlocked(0, 2), 0) << "a variable counts only when it is exactly 1";
        game.GetVariables().SetValue("f_seen_a", 1);
        EXPECT_EQ(gallery.IsUnlocked(0, 2), 1);
        // A page built again shows what is unlocked now.
        ClickAt(game, 120, 30);
        ClickAt(game, 30, 30);
        EXPECT_EQ(gallery.m_page, 0);
        EXPECT_EQ(BackPixel(game, CellX(1) + 5, CellY(1) + 5), kThumbnail);
    });
}

TEST_F(CgGalleryTest, TheViewerShowsTheSeenPicturesInOrderAndThenTheGridAgain) {
    Run([&](ExtrasGame& game) {
        See(game, kEv1);
        See(game, kEv3);
        ASSERT_TRUE(OpenGallery(game));
        CModeCg& gallery = game.GetModeCg();
        ClickCell(game, 0);
        ASSERT_EQ(gallery.m_state, CModeCg::kViewer);
        EXPECT_EQ(gallery.Picture().GetWidth(), 1024) << "ev1";
        // The index stands one past the name being shown: ev1 is name 0 and gives 1, and ev3 is
        // name 2 and gives 3. The search for the next seen picture can start from it.
        EXPECT_EQ(gallery.m_pictureIndex, 1);
        ClickCell(game, 0);
        EXPECT_EQ(gallery.Picture().GetWidth(), 1200) << "ev2 is not seen: ev3 comes next";
        EXPECT_EQ(gallery.m_pictureIndex, 3);
        ClickCell(game, 0);
        EXPECT_TRUE(BackOnTheGrid(game)) << "after the last picture the grid comes back";

        // The all cell shows every picture, in the list's order.
        See(game, kEv2);
        ClickCell(game, 1);
        ASSERT_EQ(gallery.m_state, CModeCg::kViewer);
        EXPECT_EQ(gallery.m_pictureIndex, 1);
        ClickCell(game, 1);
        // ev1 and ev2 have the same size, so here the index and the grey pixel tell them apart,
        // not the width.
        EXPECT_EQ(gallery.m_pictureIndex, 2);
        EXPECT_EQ(BackPixel(game, 500, 400), (Rgb8{128, 128, 128})) << "ev2";
        // The right button leaves the viewer for the grid, not the gallery.
        backend.window().PushMouseButton(platform::WM_RBUTTONUP, 10, 10);
        EXPECT_TRUE(BackOnTheGrid(game));
        EXPECT_TRUE(game.titleStarts.empty());
    });
}

TEST_F(CgGalleryTest, ACellKeepsSixtyFourPicturesAndItsViewerEndsWithTheLast) {
    Run([&](ExtrasGame& game) {
        CModeCg& gallery = game.GetModeCg();
        See(game, kFirstNumbered + 64);  // p65, beyond the cell's 64 names
        ASSERT_TRUE(OpenGallery(game));
        EXPECT_EQ(gallery.CellOf(0, 5).names.size(), 64u);
        EXPECT_EQ(gallery.IsUnlocked(0, 5), 0) << "names beyond the 64th are not the cell's";

        See(game, kFirstNumbered + 63);  // p64, the last name
        ClickCell(game, 5);
        ASSERT_EQ(gallery.m_state, CModeCg::kViewer);
        // None of p1 to p63 is seen, so the viewer passes over them to name 63 and leaves the
        // index at 64, the size of the list. The next click has to end the viewer there.
        EXPECT_EQ(gallery.m_pictureIndex, 64);
        ClickCell(game, 5);
        EXPECT_TRUE(BackOnTheGrid(game)) << "no name is read behind the last";
    });
}

TEST_F(CgGalleryTest, ALargePictureFollowsTheMouseAndASmallOneDoesNotScroll) {
    Run([&](ExtrasGame& game) {
        See(game, kEv3);
        See(game, kSmall);
        ASSERT_TRUE(OpenGallery(game));
        CModeCg& gallery = game.GetModeCg();
        ClickCell(game, 0);
        ASSERT_EQ(gallery.Picture().GetWidth(), 1200);
        MoveTo(game, 1023, 767);
        // The mouse range is scaled to the part of the picture that does not fit: 1200 - 1024 =
        // 176 columns and 900 - 768 = 132 rows. With integer division the corner gives 175 and
        // 131, one short of the full overhang.
        EXPECT_EQ(gallery.m_targetX, 1023 * 176 / 1024);
        EXPECT_EQ(gallery.m_targetY, 767 * 132 / 768);
        EXPECT_EQ(gallery.m_scrollX, 1) << "the rate starts at one pixel";
        game.StepFrame();
        // The rate grows by one a frame, so the second step is two pixels: 1 + 2 = 3.
        EXPECT_EQ(gallery.m_scrollX, 3);
        for (int frame = 0; frame < 30; ++frame)
            game.StepFrame();
        EXPECT_EQ(gallery.m_scrollX, gallery.m_targetX);
        EXPECT_EQ(gallery.m_scrollY, gallery.m_targetY);
        EXPECT_EQ(gallery.m_rateX, 0) << "at rest once there";
        // The picture is drawn from the offset: its far corner is at the screen's.
        EXPECT_EQ(BackPixel(game, 1023, 767), (Rgb8{255, 255, 0}));

        // The small picture: at the far corner nothing moves, and black stands beside it.
        ClickCell(game, 0);
        // ev3 is the one seen picture of cell 0, so the click above ended the viewer; the grid
        // must run again before another cell can be clicked.
        BackOnTheGrid(game);
        ClickCell(game, 4);
        ASSERT_EQ(gallery.Picture().GetWidth(), 800);
        MoveTo(game, 1023, 767);
        for (int frame = 0; frame < 5; ++frame)
            game.StepFrame();
        EXPECT_EQ(gallery.m_targetX, 0);
        EXPECT_EQ(gallery.m_scrollX, 0);
        EXPECT_EQ(gallery.m_scrollY, 0);
        EXPECT_EQ(BackPixel(game, 100, 100), (Rgb8{255, 0, 255}));
        EXPECT_EQ(BackPixel(game, 900, 700), (Rgb8{0, 0, 0}));
    });
}

TEST_F(CgGalleryTest, AScriptCellReplaysAndTheReturnToTheTitleOpensTheGalleryAgain) {
    Run([&](ExtrasGame& game) {
        // One of the two variables is enough; f_seen_b is left unset.
        game.GetVariables().SetValue("f_seen_a", 1);
        ASSERT_TRUE(OpenGallery(game));
        CModeCg& gallery = game.GetModeCg();
        ClickCell(game, 2);
        CGameMain& scene = game.GetScene();
        EXPECT_EQ(scene.GetExtrasMode(), CGameMain::kCgGallery);
        EXPECT_TRUE(RunUntilLinked(game, scene, 100));
        EXPECT_FALSE(game.GetTaskList().IsLinked(&gallery));

        // The scene still holds the extras mode checked above, and that is what sends this return
        // to the gallery instead of the title.
        scene.ReturnToTitle();
        EXPECT_TRUE(BackOnTheGrid(game));
        EXPECT_TRUE(game.GetTaskList().IsLinked(&gallery));
        EXPECT_TRUE(game.titleStarts.empty()) << "the gallery, not the title";
        EXPECT_EQ(gallery.GetOwner(), nullptr);

        // Pages wrap between 0 and 3; the close button starts the title with its menu.
        ClickAt(game, 30, 30);
        // Page 0 steps back to 3; the first click forward then wraps to 0 and the second reaches
        // 1.
        EXPECT_EQ(gallery.m_page, 3);
        ClickAt(game, 120, 30);
        ClickAt(game, 120, 30);
        EXPECT_EQ(gallery.m_page, 1);
        ClickAt(game, 920, 30);
        EXPECT_TRUE(RunUntil(game, [&] { return !game.GetTaskList().IsLinked(&gallery); }));
        EXPECT_EQ(game.titleStarts, std::vector<int>{1});
    });
}

}  // namespace
