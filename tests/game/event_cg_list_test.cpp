/*
 * Feeds CEventCgList picture tables from memory and checks which names it keeps. Names run from
 * the fourth line to the first empty one, a comma ends a name, and no more than 1000 are held.
 */
#include "game/event_cg_list.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/scene/scene_fixture.h"
#include "velmora_game/game_texts.h"

namespace {

using scene_test::Files;
using scene_test::MemoryReader;

constexpr char kHeader[] = "list\r\nabout\r\nname\r\n";

TEST(EventCgList, NamesEndAtTheFirstEmptyLineAndAreFoundWithoutCase) {
    Files files{{platform::FoldCase(game_texts::kEventCgTable),
                 std::string(kHeader) + "ev01.bmp,x\r\nEV02.BMP\r\n\r\nev03.bmp\r\n"}};
    CEventCgList list;
    ASSERT_EQ(list.Load(game_texts::kEventCgTable, MemoryReader(files), ""), 1);
    // Load alone leaves the list unloaded, and an unloaded list finds nothing.
    EXPECT_EQ(list.Find("ev01.bmp"), -1);
    ASSERT_EQ(list.LoadDefault(MemoryReader(files), ""), 1);
    // Two and not four: the second load replaces the names of the first, and ev03.bmp lies behind
    // the empty line.
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Find("EV01.BMP"), 0);
    EXPECT_EQ(list.Find("ev02.bmp"), 1);
    EXPECT_EQ(list.Find("ev03.bmp"), -1);
}

TEST(EventCgList, TheListHoldsTheFirstThousandNames) {
    std::string table = kHeader;
    for (int i = 0; i < 1200; ++i)
        table += "p" + std::to_string(i) + ".bmp\r\n";
    Files files{{"cg.csv", table}};
    CEventCgList list;
    ASSERT_EQ(list.Load("cg.csv", MemoryReader(files), ""), 1);
    EXPECT_EQ(list.Count(), 1000);
    // Rows p1000 to p1199 are dropped, and the load still reports success.
    EXPECT_EQ(list.Name(999), "p999.bmp");
}

TEST(EventCgList, AnEmptyFourthLineGivesNoNames) {
    Files files{{"cg.csv", std::string(kHeader) + "\r\nlater.bmp\r\n"}};
    CEventCgList list;
    ASSERT_EQ(list.Load("cg.csv", MemoryReader(files), ""), 1);
    EXPECT_EQ(list.Count(), 0);
    // An unreadable table gives 0, unlike one that is merely empty.
    EXPECT_EQ(list.Load("absent.csv", MemoryReader(files), ""), 0);
}

}  // namespace
