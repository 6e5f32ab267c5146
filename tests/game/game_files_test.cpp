/*
 * Covers how the game treats text and paths that come from outside it: the word in movie.ini that
 * switches movies, picture names that must stay in the folder, the clipboard's byte limit and the
 * file dialog. The first tests call free functions on temporary files or plain names. The later
 * ones run a CGameApp over the headless backend, queue the dialog's answers beforehand and read
 * back what reached the clipboard and the dialog.
 */
#include "game/game_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/game_app.h"
#include "platform/headless/headless_backend.h"
#include "platform/text.h"
#include "tests/platform/temp_folder.h"

namespace {

using platform::testing::TempFolder;
using platform::testing::WriteText;

TEST(GameFilesTest, MovieIniSwitches) {
    struct Row {
        std::optional<std::string> content;  // nullopt: no file
        bool enabled, mpg;
    };
    // Matching takes the whole word and its case, so "OFF" and "offline" leave movies on, and only
    // the first word counts in "off mpg". A missing file counts as mpg, while an empty one does
    // not.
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
    // Refused are climbing with "..", even behind a sub-folder, absolute paths in either slash
    // style, drive letters with or without a root, and the empty name.
    for (const char* name : {"..\\bg01.bmp", "gra\\..\\..\\x.bmp", "/etc/passwd", "\\\\host\\x",
                             "C:bg.bmp", "C:\\bg.bmp", ""})
        EXPECT_FALSE(game::IsFolderPictureName(name)) << name;
}

}  // namespace

namespace {

using platform::headless::HeadlessBackend;

class GameAppDialogsTest : public testing::Test {
protected:
    HeadlessBackend& backend = platform::headless::InstallHeadless();
};

TEST_F(GameAppDialogsTest, TheClipboardTakesAtMost1024BytesAndNeverHalfACharacter) {
    CGameApp game;
    EXPECT_EQ(game.CopyToClipboard("short"), 0);
    EXPECT_EQ(backend.dialogs().Clipboard(), "short");

    // 1023 single bytes and then a double-byte character that would end past the limit.
    const std::string kanji = platform::Utf8ToCp932("表");
    // 1023 + 2 = 1025 bytes, one over the limit, so the character is dropped whole and the tail
    // behind it goes too.
    EXPECT_EQ(game.CopyToClipboard(std::string(1023, 'a') + kanji + "tail"), 0);
    EXPECT_EQ(backend.dialogs().Clipboard(), std::string(1023, 'a'));
}

TEST_F(GameAppDialogsTest, TheFileDialogStartsInTheSubFolderAndHandsOnTheChoice) {
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / "script");
    const std::filesystem::path oldDir = std::filesystem::current_path();
    // The dialog's start folder is worked out from the current folder, which belongs to the whole
    // process, so it is put back at the end.
    std::filesystem::current_path(folder.path());
    CGameApp game;

    const std::filesystem::path chosen = folder.path() / "script" / "表.txt";
    backend.dialogs().QueueFileChoice(chosen);
    std::string file = "untouched";
    // "SCRIPT" finds the folder created as "script": the case of the sub-folder's name does not
    // matter.
    EXPECT_EQ(game.OpenFileDialog("Text\0*.txt\0", &file, "title", "txt", "SCRIPT"), 1);
    EXPECT_EQ(file, platform::Utf8ToCp932(chosen.string()));
    ASSERT_EQ(backend.dialogs().FileDialogs().size(), 1u);
    EXPECT_EQ(backend.dialogs().FileDialogs()[0].startFolder, folder.path() / "script");
    EXPECT_EQ(backend.dialogs().FileDialogs()[0].defaultExtension, "txt");

    struct Case {
        const char* what;
        std::optional<std::filesystem::path> answer;
    };
    // Both answers must give 0 and leave the caller's string alone. The long path is 1 + 259 = 260
    // bytes.
    const Case refused[] = {
        {"cancelled", std::nullopt},
        {"too long to hand on uncut", std::filesystem::path("/" + std::string(259, 'x'))},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        backend.dialogs().QueueFileChoice(c.answer);
        file = "untouched";
        EXPECT_EQ(game.OpenFileDialog("", &file, "title", "txt", "missing"), 0);
        EXPECT_EQ(file, "untouched");
    }
    EXPECT_EQ(backend.dialogs().FileDialogs().back().startFolder, folder.path())
        << "a missing sub-folder starts in the current folder";
    std::filesystem::current_path(oldDir);
}

}  // namespace
