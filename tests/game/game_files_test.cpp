#include "game/game_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/platform/temp_folder.h"

namespace {

using platform::testing::TempFolder;
using platform::testing::WriteText;

TEST(GameFilesTest, MovieIniSwitches) {
    struct Row {
        std::optional<std::string> content;  // nullopt: no file
        bool enabled, mpg;
    };
    const std::vector<Row> rows = {
        {std::nullopt, true, true}, {"off", false, false},        {"OFF", true, false},
        {"mpg", true, true},        {" \r\nmpg\r\n", true, true}, {"avi", true, false},
        {"", true, false},          {"offline", true, false},     {"off mpg", false, false},
    };
    for (const Row& row : rows) {
        TempFolder folder;
        const auto path = folder.path() / "movie.ini";
        if (row.content)
            WriteText(path, *row.content);
        const auto word = game::FirstWordOf(path);
        EXPECT_EQ(game::MovieEnabledBy(word), row.enabled) << row.content.value_or("(none)");
        EXPECT_EQ(game::MpgMovieBy(word), row.mpg) << row.content.value_or("(none)");
    }
}

TEST(GameFilesTest, FirstWordIsBounded) {
    TempFolder folder;
    WriteText(folder.path() / "movie.ini", std::string(300, 'm') + " off");
    EXPECT_EQ(game::FirstWordOf(folder.path() / "movie.ini"), std::string(259, 'm'));
}

TEST(GameFilesTest, FolderPicturesStayInTheFolder) {
    EXPECT_TRUE(game::IsFolderPictureName("bg01.bmp"));
    EXPECT_TRUE(game::IsFolderPictureName("gra\\bg01.bmp"));
    for (const char* name : {"..\\bg01.bmp", "gra\\..\\..\\x.bmp", "/etc/passwd", "\\\\host\\x",
                             "C:bg.bmp", "C:\\bg.bmp", ""})
        EXPECT_FALSE(game::IsFolderPictureName(name)) << name;
}

}  // namespace
