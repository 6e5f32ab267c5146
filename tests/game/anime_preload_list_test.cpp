/*
 * Loads picture lists from memory and checks how their rows are numbered, found by key and joined
 * to surfaces. One MemoryPictures object supplies both the table, through its reader, and the
 * pictures, through its loader. A row's number is the link between the two: FindByKey gives it and
 * GetSurface takes it.
 */
#include "game/anime_preload_list.h"

#include <gtest/gtest.h>

#include "tests/game/memory_pictures.h"

namespace {

using game_testing::MemoryPictures;
using game_testing::Picture;

// Three lines stand before the first row and are not counted; a row holds the file name and then
// the key.
constexpr char kHeader[] = "list\nabout\nfile,key\n";

TEST(AnimePreloadList, RowsLoadTheirPicturesAndAreFoundByKeyInAnyCase) {
    MemoryPictures pictures;
    pictures.AddText("list.csv",
                     std::string(kHeader) + "a.bmp,WALK\nmissing.bmp,gone\n\nb.bmp,run\n");
    pictures.Add("a.bmp", Picture(4, 3, 255, 0, 0));
    pictures.Add("b.bmp", Picture(2, 2, 0, 255, 0));
    CAnimePreloadList list;
    // One missing picture does not make the load fail; only an unreadable table does.
    ASSERT_EQ(list.Load("list.csv", pictures.Reader(), pictures.Loader(), ""), 1);
    // The empty line is an empty row: the row behind it keeps its number.
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.FindByKey("walk"), 0);
    EXPECT_EQ(list.FindByKey("run"), 3);
    EXPECT_EQ(list.FindByKey("none"), -1);
    ASSERT_NE(list.GetSurface(0), nullptr);
    EXPECT_EQ(list.GetSurface(0)->GetWidth(), 4);
    // A missing picture still counts; its surface stays empty.
    EXPECT_EQ(list.FindByKey("GONE"), 1);
    EXPECT_EQ(list.GetSurface(1), nullptr);
    // Both ends of the range give null, so the -1 of a failed FindByKey can be passed straight on.
    EXPECT_EQ(list.GetSurface(4), nullptr);
    EXPECT_EQ(list.GetSurface(-1), nullptr);
}

TEST(AnimePreloadList, AHeaderAloneGivesNoRowsAndAnUnreadableFileFails) {
    MemoryPictures pictures;
    pictures.AddText("list.csv", kHeader);
    CAnimePreloadList list;
    EXPECT_EQ(list.Load("list.csv", pictures.Reader(), pictures.Loader(), ""), 1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetSurface(0), nullptr);
    EXPECT_EQ(list.Load("absent.csv", pictures.Reader(), pictures.Loader(), ""), 0);
}

TEST(AnimePreloadList, LongNamesAreCutToTheirSlotAndALibTableIsUnscrambled) {
    MemoryPictures pictures;
    const std::string longKey(40, 'k');
    game_testing::Bytes table =
        game_testing::ToBytes(std::string(kHeader) + "a.bmp," + longKey + "\r\n");
    // Scrambles the table in place; Load has to be given the same key to read it back.
    ScrambleTable(table, "Q");
    pictures.Add("list.lib", table);
    CAnimePreloadList list;
    ASSERT_EQ(list.Load("list.lib", pictures.Reader(), pictures.Loader(), "Q"), 1);
    ASSERT_EQ(list.Count(), 1);
    // Of the 40 characters 31 are kept, so the cut key is the one that finds the row.
    EXPECT_EQ(list.FindByKey(std::string(31, 'k')), 0);
}

}  // namespace
