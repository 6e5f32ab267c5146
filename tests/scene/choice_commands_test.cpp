// The choice, mask-choice and tarot commands on the scene's records, and the choice list's hit
// test, cursor and countdown records.

#include "scene/choice_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/direct_draw_manager.h"
#include "tests/scene/scene_fixture.h"

namespace {

using scene_test::GameText;
using scene_test::SceneFixture;

// Registers the choice commands on the fixture's table, so that tests can run script lines through
// Exec and then look at the records behind them.
class ChoiceCommandsTest : public testing::Test, public SceneFixture {
protected:
    ChoiceCommandsTest() {
        RegisterChoiceCommands(commands);
        windows.Clear(options);
    }
    const ChoiceRecord& Record(int n) const { return choices.records[n]; }
};

TEST_F(ChoiceCommandsTest, SltAddFillsARecordNumberedByTheReadFlags) {
    AddScript("main.txt", "<SltAdd 0, a, 一><SltAdd 1, b, 二><SltRun>[a][b]");
    Start("main.txt");
    const int file = kidoku.FindFile("main.txt");
    // Set before the commands run, so that the record they fill can show it.
    kidoku.MarkChoiceRead(1);  // the second choice was taken in an earlier play
    EXPECT_EQ(Exec("<SltAdd 0, a, 一>"), 0);
    EXPECT_EQ(Exec("<SltAdd 2, other.txt, b, 二>"), 0);
    EXPECT_EQ(Record(0).active, 1);
    EXPECT_EQ(Record(0).readFlag, 0);
    EXPECT_EQ(Record(0).read, 0);
    EXPECT_EQ(platform::FieldText(Record(0).label), "a");
    EXPECT_EQ(platform::FieldText(Record(0).text), GameText("一"));
    // The row and the read flag are numbered separately: row 2 holds the script's second choice,
    // so it carries flag 1 and counts as read.
    EXPECT_EQ(Record(2).readFlag, 1);
    EXPECT_EQ(Record(2).read, 1);
    EXPECT_EQ(platform::FieldText(Record(2).file), "other.txt");
    EXPECT_EQ(platform::FieldText(Record(2).label), "b");
    EXPECT_EQ(kidoku.File(file).ChoiceCount(), 2);

    // Names that do not fit are refused, never cut; rows outside 0..4 change nothing.
    Exec("<SltAdd 3, " + std::string(64, 'l') + ", 三>");
    Exec("<SltAdd 3, " + std::string(32, 'f') + ".txt, l, 三>");
    Exec("<SltAdd 5, a, 五>");
    // Neither the label of 64 characters nor the file name of 36 left anything in row 3, so rows 0
    // and 2 remain the active ones.
    EXPECT_EQ(Record(3).active, 0);
    EXPECT_EQ(choices.ActiveCount(), 2);
}

TEST_F(ChoiceCommandsTest, SltRunShowsTheRowsAndSltDelEmptiesThem) {
    EXPECT_EQ(Exec("<SltRun>"), 0) << "no row: nothing shown, the script goes on";
    EXPECT_EQ(choices.listActive, 0);
    Exec("<SltAdd 0, a, 一つ目>");
    Exec("<SltAdd 2, c, 三つ目>");
    EXPECT_EQ(Exec("<SltRun>"), 3);
    EXPECT_EQ(choices.listActive, 1);
    const MessageBuffer& list = windows.ChoiceBlock();
    EXPECT_EQ(list.choices[0].active, 1);
    EXPECT_EQ(list.choices[2].active, 1);
    EXPECT_EQ(list.choices[1].active, 0);
    EXPECT_EQ(platform::FieldText(list.choices[2].text), GameText("三つ目"));
    // The two texts have three characters each, so the list lays out more glyphs than the texts
    // alone.
    EXPECT_GT(list.glyphCount, 6);

    Exec("<SltDel 0>");
    EXPECT_EQ(Record(0).active, 0);
    EXPECT_EQ(Record(2).active, 1);
    // Deleting one row drops the glyphs of the whole list, although the record of row 2 stays
    // active.
    EXPECT_EQ(windows.ChoiceBlock().glyphCount, 0);
    // Without a number the command empties all the rows.
    Exec("<SltDel>");
    EXPECT_EQ(choices.ActiveCount(), 0);
}

TEST_F(ChoiceCommandsTest, CountdownsTakeTheirTimeoutAndRefuseNamesThatDoNotFit) {
    Exec("<SltAdd 0, a, 一>");
    // The virtual clock stands still unless a test advances it, so the deadlines can be compared
    // exactly.
    const uint32_t now = Backend().clock().NowMs();
    EXPECT_EQ(Exec("<SltRunCD5 story2.txt, late>"), 3);
    EXPECT_EQ(choices.countdown.active, 1);
    EXPECT_EQ(choices.countdown.deadline, now + 5000);
    EXPECT_EQ(platform::FieldText(choices.countdown.file), "story2.txt");
    EXPECT_EQ(platform::FieldText(choices.countdown.label), "late");
    // The digit in the command is the timeout in seconds. A single argument is the label, and the
    // file name left by the countdown before must be emptied.
    EXPECT_EQ(Exec("<SltRunCD3 late>"), 3);
    EXPECT_EQ(choices.countdown.deadline, now + 3000);
    EXPECT_TRUE(platform::FieldText(choices.countdown.file).empty());
    // Reset by hand, so that the 0 checked below shows that a refused countdown does not open the
    // list.
    choices.listActive = 0;
    EXPECT_EQ(Exec("<SltRunCD3 " + std::string(64, 'l') + ">"), 0);
    EXPECT_EQ(choices.listActive, 0);
}

TEST(ChoiceCountdownTest, CountdownsShowTheirPicturesFromTheirOwnNumberDownToOne) {
    struct Row {
        uint32_t remaining;
        int picture;
    };
    // The picture is (remaining - 1) / 1000, at most 4, and picture n stands for n + 1 seconds:
    // 4001 gives 4, 4000 gives 3 and 1 gives 0. Zero needs care because the time is unsigned and 0
    // - 1 would wrap to a huge value.
    const Row rows[] = {{5000, 4}, {4001, 4}, {4000, 3}, {3000, 2}, {2500, 2},
                        {1000, 0}, {1, 0},    {0, 0},    {9000, 4}};
    for (const Row& row : rows)
        EXPECT_EQ(CSceneChoices::CountdownPicture(row.remaining), row.picture) << row.remaining;
}

TEST_F(ChoiceCommandsTest, TheArrowsWalkTheActiveRecordsAndUpFromNothingGoesToTheLast) {
    for (int n : {0, 2, 4})
        choices.records[n].active = 1;
    // 3 moves up and 4 moves down. With no row chosen yet, up lands on the last active record, 4;
    // down then wraps to 0 and next skips the inactive 1 to reach 2.
    choices.MoveCursor(3);
    EXPECT_EQ(choices.cursor, 4);
    choices.MoveCursor(4);
    EXPECT_EQ(choices.cursor, 0);
    choices.MoveCursor(4);
    EXPECT_EQ(choices.cursor, 2);
}

TEST_F(ChoiceCommandsTest, MaskChoicesAndTarotCardsTakeTheirTargets) {
    EXPECT_EQ(Exec("<SltMaskAdd 1, doors.txt, red, 255, 0, 0>"), 0);
    // The file name may be left out: the label then comes right after the number and the file
    // field stays empty.
    EXPECT_EQ(Exec("<SltMaskAdd 2, green, 0, 255, 0>"), 0);
    const MaskChoiceEntry& one = *choices.GetMaskChoice(1);
    EXPECT_EQ(platform::FieldText(one.file), "doors.txt");
    EXPECT_EQ(platform::FieldText(one.label), "red");
    EXPECT_EQ(one.color, (std::array<uint8_t, 3>{255, 0, 0}));
    const MaskChoiceEntry& two = *choices.GetMaskChoice(2);
    EXPECT_TRUE(platform::FieldText(two.file).empty());
    EXPECT_EQ(platform::FieldText(two.label), "green");
    EXPECT_EQ(choices.GetMaskChoice(10), nullptr);
    EXPECT_EQ(Exec("<SltMaskRun>"), 4);
    EXPECT_EQ(choices.maskActive, 1);
    Exec("<SltMaskDel 1>");
    EXPECT_TRUE(platform::FieldText(choices.GetMaskChoice(1)->label).empty());

    Exec("<TarotAdd 0, sun.bmp, 3, sun>");
    Exec("<TarotAdd 6, moon.bmp, 4, cards.txt, moon>");
    Exec("<TarotAdd 7, star.bmp, 5, star>");
    EXPECT_EQ(choices.GetTarotCard(0)->value, 3);
    EXPECT_EQ(platform::FieldText(choices.GetTarotCard(0)->label), "sun");
    // Card 6 is found in slot 5 with its kind kept as 6, and the later card 7 has not replaced it.
    const TarotCard& last = *choices.GetTarotCard(5);
    EXPECT_EQ(last.kind, 6);
    EXPECT_EQ(platform::FieldText(last.file), "cards.txt");
    EXPECT_EQ(platform::FieldText(last.picture), "moon.bmp");
    Exec("<TarotDel>");
    EXPECT_EQ(choices.GetTarotCard(5)->kind, 0);
    // The cards have just been cleared, yet the command still answers 3 and hands over to the
    // play's RunTarot.
    EXPECT_EQ(Exec("<TarotRun>"), 3);
    EXPECT_EQ(play.calls.back(), "RunTarot");
}

// Row pictures and a hit map made in memory.
class ChoicePicturesTest : public testing::Test, public SceneFixture {
protected:
    // The loaders are attached before CreateSurfaces, so the row pictures come from memory and no
    // image file is needed. They answer 1 for success, while Create answers 0 for it.
    ChoicePicturesTest() {
        Backend().presenter().SetPixelLayout(platform::kLayoutXrgb8888);
        GetDirectDrawManager().Init(0, 0);
        GetDirectDrawManager().CreatePrimarySurface(primary_);
        // Rows 100 high: each overlaps the next.
        choices.Attach(
            [](std::string_view, CDirectDrawSurface& s) {
                return s.Create(818, 100, kSystemMemory) == 0 ? 1 : 0;
            },
            [](std::string_view, CDIB& map) {
                if (map.Create(4, 1, 1, 24) != 0)
                    return 0;
                // The bytes of a 24-bit pixel run blue, green, red, so index 2 is red and index 1
                // green.
                map.GetPixel(1, 0)[2] = 255;  // red at (1, 0)
                map.GetPixel(2, 0)[1] = 255;  // green at (2, 0)
                return 1;
            });
        choices.CreateSurfaces();
    }
    ~ChoicePicturesTest() override {
        choices.ReleaseSurfaces();
        // Detached from this test's display, which goes with the test.
        GetDirectDrawManager().Init(0, 1);
    }
    CDirectDrawSurface primary_;
};

// Rows 0 and 1 overlap at y 190, and the later one answers. A point left of the rows gives -1.
TEST_F(ChoicePicturesTest, WhereRowsOverlapTheLaterOneIsHit) {
    for (int n : {0, 1, 2, 3, 4})
        choices.records[n].active = 1;
    EXPECT_EQ(choices.HitChoice(110, 130), 0);
    EXPECT_EQ(choices.HitChoice(110, 190), 1) << "rows 0 and 1 both hold the point";
    EXPECT_EQ(choices.HitChoice(50, 190), -1);
    EXPECT_EQ(CSceneChoices::RowTextY(4), 383) << "a fifth row one step below the fourth";
    EXPECT_EQ(choices.HitChoice(110, 460), 4);
    // A gap in the records: the second row is record 2.
    choices.records[1].active = 0;
    // The rows are filled by the active records in order, and the answer is the record's number,
    // not the row's position: with record 1 gone, the second row answers 2.
    EXPECT_EQ(choices.HitChoice(110, 240), 2);
}

// A point is looked up as a colour in the map, and the entry with that colour answers. Points
// outside read as black, so they hit entry 0 for as long as it exists.
TEST_F(ChoicePicturesTest, TheHitMapTellsTheRegionsApartAndClearedEntriesAnswerNothing) {
    choices.SetHitMap("hit.bmp");
    choices.AddMaskChoice(0, "black", {}, 0, 0, 0);
    choices.AddMaskChoice(1, "red", {}, 255, 0, 0);
    EXPECT_EQ(choices.HitMaskChoice(1, 0), 1);
    EXPECT_EQ(choices.HitMaskChoice(0, 0), 0);
    EXPECT_EQ(choices.HitMaskChoice(2, 0), -1) << "green belongs to no entry";
    EXPECT_EQ(choices.HitMaskChoice(50, 50), 0) << "outside the map reads black";
    // Black is also the colour of zeroed bytes, so colour alone could not tell an emptied entry
    // from a real black region.
    choices.ClearMaskChoice(0);
    EXPECT_EQ(choices.HitMaskChoice(0, 0), -1) << "a cleared entry (black) is hit no more";
}

}  // namespace
