// The cell lists of the gallery and the replay: pages, the limits of each form, type words and
// names.

#include "screens/extras_cells.h"

#include <gtest/gtest.h>

#include <string>

#include "screens/cg_gallery.h"
#include "screens/scene_replay.h"
#include "tests/game/game_folder.h"

namespace {

using game_testing::Sjis;

// The three lines that stand before the cells in a list: a title, a description and the column
// names.
std::string Header() {
    return Sjis("リスト\r\n説明\r\n番号,名前,種別,名前\r\n");
}

// Makes `count` cell lines named prefix0, prefix1 and so on. The type word x is unknown, so each
// becomes a flags cell with the single variable v.
std::string Cells(int count, const std::string& prefix) {
    std::string text;
    for (int n = 0; n < count; ++n)
        text += std::to_string(n) + "," + prefix + std::to_string(n) + ",x,v\r\n";
    return text;
}

// A cell's place comes from the order of the lines, not from the number in the first column: the
// line numbered 1 lands in cell 0. The line with × still takes up cell 1, which is why run.txt is
// found in cell 2.
TEST(CellList, LinesBeforeTheFirstPageMarkFillPageZeroAndEachMarkStartsTheNext) {
    CCellList list(CModeCg::kListForm);
    list.Parse(Header() +
               Sjis("1,ev,ＣＳＶ参照,a.bmp,b.bmp,,c.bmp\r\n2,×,ＣＳＶ参照,a.bmp\r\n"
                    "3,run.txt,フラグ,f1\r\n4,odd,他の語,f2\r\n【二】\r\n1,next,フラグ,f3\r\n"));
    EXPECT_EQ(list.At(0, 0).type, ExtrasCell::kPictures);
    EXPECT_EQ(list.At(0, 0).names, (std::vector<std::string>{"a.bmp", "b.bmp"}))
        << "the names end at the first empty field";
    EXPECT_FALSE(list.At(0, 1).IsUsed()) << "an empty cell";
    EXPECT_EQ(list.At(0, 2).type, ExtrasCell::kVariables);
    EXPECT_EQ(list.At(0, 3).type, ExtrasCell::kVariables) << "an unknown word is flags";
    EXPECT_FALSE(list.At(0, 4).IsUsed());
    EXPECT_EQ(list.At(1, 0).name, "next");
    EXPECT_FALSE(list.At(6, 0).IsUsed()) << "outside the list";
    EXPECT_FALSE(list.At(0, 25).IsUsed());

    // The replay knows no pictures type.
    CCellList replay(CModeScene::kListForm);
    // The same type word that gave a pictures cell in the gallery falls back to flags here,
    // because the form passed to the list decides which words it knows.
    replay.Parse(Header() + Sjis("1,ev,ＣＳＶ参照,a.bmp\r\n"));
    EXPECT_EQ(replay.At(0, 0).type, ExtrasCell::kVariables);
}

TEST(CellList, EachFormHasItsLimitsOfPagesCellsAndNames) {
    std::string names = "1,many,フラグ";
    // 70 names are more than either form keeps: the gallery stops at 64 and the replay at 20.
    for (int n = 0; n < 70; ++n)
        names += ",v" + std::to_string(n);
    // Page 0 gets 26 lines, the long one and 25 more, so a23 fills the last cell, 24, and a24 is
    // one too many. The marks after page 1 leave pages 2 and 3 empty, then e0 falls on page 4, f0
    // on page 5 and g0 on page 6.
    const std::string text =
        Header() + Sjis(names.c_str()) + "\r\n" + Cells(25, "a") + Sjis("【二】\r\n") +
        Cells(1, "b") + Sjis("【三】\r\n【四】\r\n【五】\r\n") + Cells(1, "e") +
        Sjis("【六】\r\n") + Cells(1, "f") + Sjis("【七】\r\n") + Cells(1, "g");
    CCellList gallery(CModeCg::kListForm);
    gallery.Parse(text);
    EXPECT_EQ(gallery.At(0, 0).names.size(), 64u);
    EXPECT_EQ(gallery.At(0, 24).name, "a23");
    EXPECT_FALSE(gallery.At(1, 0).IsUsed()) << "a 26th cell line ends the gallery's list";

    CCellList replay(CModeScene::kListForm);
    replay.Parse(text);
    EXPECT_EQ(replay.At(0, 0).names.size(), 20u);
    EXPECT_EQ(replay.At(0, 24).name, "a23");
    EXPECT_EQ(replay.At(1, 0).name, "b0") << "the replay passes over the 26th line";
    // Pages without cells still count, or e0 would have moved up to page 2.
    EXPECT_EQ(replay.At(4, 0).name, "e0");
    EXPECT_FALSE(replay.At(5, 0).IsUsed()) << "a sixth page is not kept";

    // Without the extra cell line the gallery keeps six pages, no seventh.
    CCellList six(CModeCg::kListForm);
    // Page 0 holds a single line this time, so nothing ends the list early and the limit on pages
    // is what stops it.
    six.Parse(Header() + Cells(1, "a") +
              Sjis("【二】\r\n【三】\r\n【四】\r\n【五】\r\n【六】\r\n") + Cells(1, "f") +
              Sjis("【七】\r\n") + Cells(1, "g"));
    EXPECT_EQ(six.At(5, 0).name, "f0");
    EXPECT_FALSE(six.At(6, 0).IsUsed());
}

}  // namespace
