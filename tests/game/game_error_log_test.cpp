/*
 * Checks the game's error log through what it leaves behind: the lines of a file, the window's
 * title and the boxes recorded by the headless dialogs. Each test creates a log, writes one or
 * more messages and compares these outputs; Init comes first except in the test about its absence.
 * The time stamp changes from run to run, so the tests match its shape and the text after it, not
 * a fixed line.
 */
#include "game/game_error_log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "tests/platform/temp_folder.h"

namespace {

using platform::testing::ReadText;
using platform::testing::TempFolder;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// "YYYY/MM/DD HH:MM : " at the start.
bool HasTimestamp(const std::string& line) {
    // A 'd' stands for one digit and other characters for themselves, 19 characters in all.
    const std::string shape = "dddd/dd/dd dd:dd : ";
    if (line.size() < shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const bool digit = line[i] >= '0' && line[i] <= '9';
        if (shape[i] == 'd' ? !digit : line[i] != shape[i])
            return false;
    }
    return true;
}

class GameErrorLogTest : public testing::Test {
protected:
    // The test that gives the log no window expects to find this title unchanged.
    void SetUp() override { backend.window().Create("title", 1024, 768); }

    platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    TempFolder folder;
    // Built from folder, so it has to be declared after it.
    std::filesystem::path path = folder.path() / "GameErrorLog.txt";
};

TEST_F(GameErrorLogTest, EveryErrorIsKeptInTheFileAndTheLastOneInTheTitle) {
    CGameErrorLog log;
    log.Init(1, &backend.window(), path);
    log.WriteDetail("first", "a.arc", 1);
    log.WriteDetail("second", "b.arc", 1);

    const std::vector<std::string> lines = Lines(ReadText(path));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(HasTimestamp(lines[0]) && lines[0].ends_with(" : first [a.arc]")) << lines[0];
    EXPECT_TRUE(HasTimestamp(lines[1]) && lines[1].ends_with(" : second [b.arc]")) << lines[1];
    EXPECT_EQ(backend.window().GetTitle(), lines[1]);
    EXPECT_TRUE(backend.dialogs().Boxes().empty()) << "the game's log is quiet";
}

TEST_F(GameErrorLogTest, WritingWithoutAppendStartsANewFile) {
    CGameErrorLog log;
    log.Init(1, nullptr, path);
    log.Write("old", 1);
    // The second argument 1 adds to the file and 0 starts it over, so only the later line is left.
    log.Write("new", 0);
    const std::vector<std::string> lines = Lines(ReadText(path));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("new"));
    EXPECT_EQ(backend.window().GetTitle(), "title") << "no window was given";
}

TEST_F(GameErrorLogTest, ALoudLogShowsTheLineInABoxAsWell) {
    CGameErrorLog log;
    log.Init(0, &backend.window(), path);
    log.Write("broken", 1);
    ASSERT_EQ(backend.dialogs().Boxes().size(), 1u);
    const auto& box = backend.dialogs().Boxes()[0];
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.type, platform::MB_OK);
    EXPECT_TRUE(HasTimestamp(box.text) && box.text.ends_with("broken"));
    EXPECT_EQ(Lines(ReadText(path)).size(), 1u);
}

TEST_F(GameErrorLogTest, BeforeInitAnErrorStillReachesThePlayer) {
    CGameErrorLog log;
    log.Write("too early", 1);
    EXPECT_EQ(backend.dialogs().Boxes().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(GameErrorLogTest, ALongLineIsCutWithoutSplittingACharacter) {
    CGameErrorLog log;
    log.Init(1, &backend.window(), path);
    // A single-byte character first, so that the limit falls inside a double-byte one.
    std::string text = "x";
    // Each of these takes two bytes in CP932, so the text comes to 401 bytes, well over the limit.
    for (int i = 0; i < 200; ++i)
        text += platform::Utf8ToCp932("あ");
    log.Write(text, 1);

    // 19 bytes of time stamp and the "x" leave room for 119 of the 200 characters; the 120th
    // would end one byte past the limit.
    const std::string title = backend.window().GetTitle();
    // 19 + 1 + 119 * 2 = 258 bytes, one short of kMaxLineBytes; a 120th character would make it
    // 260.
    EXPECT_EQ(title.size(), CGameErrorLog::kMaxLineBytes - 1);
    EXPECT_TRUE(title.ends_with(platform::Utf8ToCp932("ああ")));
    EXPECT_EQ(Lines(ReadText(path)).at(0), title);
}

}  // namespace
