/*
 * Loads image alias tables from CSV text in memory and checks which rows are kept and how they are
 * found. Load skips the heading line, assigns fields by position and stops at an empty line or
 * after 300 rows; Find then searches the rows kept and gives null when the alias is not among
 * them.
 */
#include "game/image_alias_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "tests/scene/scene_fixture.h"

namespace {

using scene_test::Files;
using scene_test::MemoryReader;

TEST(ImageAliasTable, RowsGiveTheirFieldsAndAreFoundByExactAlias) {
    Files files{{"alias.csv",
                 "alias,note,picture,parts,x,y\r\n"
                 "face1,,face1.bmp,,,\r\n"
                 "Face2,smile,face2.bmp,mouth.bmp, -12,+30\r\n"
                 ",,nameless.bmp\r\n"
                 "\r\n"
                 "late,,late.bmp\r\n"}};
    CImageAliasTable table;
    ASSERT_EQ(table.Load("alias.csv", true, MemoryReader(files)), 1);
    // A row with an empty alias counts; reading stops at the empty line.
    EXPECT_EQ(table.Count(), 3);
    const ImageAlias* face1 = table.Find("face1");
    ASSERT_NE(face1, nullptr);
    EXPECT_EQ(platform::FieldText(face1->picture), "face1.bmp");
    EXPECT_EQ(platform::FieldText(face1->parts), "");
    EXPECT_EQ(face1->partsX, 0);
    EXPECT_EQ(face1->partsY, 0);
    const ImageAlias* face2 = table.Find("Face2");
    ASSERT_NE(face2, nullptr);
    EXPECT_EQ(platform::FieldText(face2->parts), "mouth.bmp");
    // The blank before -12 and the plus sign of +30 are accepted, while the empty number fields of
    // face1 gave 0 above.
    EXPECT_EQ(face2->partsX, -12);
    EXPECT_EQ(face2->partsY, 30);
    // The alias is compared byte for byte.
    EXPECT_EQ(table.Find("FACE1"), nullptr);
    EXPECT_EQ(table.Find("face2"), nullptr);
    EXPECT_EQ(table.Find("late"), nullptr);
}

TEST(ImageAliasTable, ReadsAtMostThreeHundredRows) {
    std::string text = "heading\r\n";
    for (int i = 0; i < 301; ++i)
        text += "a" + std::to_string(i) + ",,p.bmp\r\n";
    Files files{{"alias.csv", text}};
    CImageAliasTable table;
    ASSERT_EQ(table.Load("alias.csv", true, MemoryReader(files)), 1);
    EXPECT_EQ(table.Count(), 300);
    // Rows a0 to a299 fill the table; a300 is the 301st and is dropped without making Load fail.
    EXPECT_NE(table.Find("a299"), nullptr);
    EXPECT_EQ(table.Find("a300"), nullptr);
}

TEST(ImageAliasTable, AMissingFileAnswersZeroAndAnUnreadableOneOne) {
    Files files;
    CImageAliasTable table;
    // Neither call can read a file, so the second argument alone decides between 0 and 1.
    EXPECT_EQ(table.Load("alias.csv", false, MemoryReader(files)), 0);
    EXPECT_EQ(table.Find("face1"), nullptr);
    EXPECT_EQ(table.Load("alias.csv", true, MemoryReader(files)), 1);
    EXPECT_EQ(table.Count(), 0);
}

}  // namespace
