// The commands that show text: waits, clearing into the backlog, ruby, icons, alignment and the
// text origin, on the scene's own windows and text engine.

#include "scene/window_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/scene/scene_fixture.h"

namespace {

using scene_test::GameText;
using scene_test::SceneFixture;

// The scene's windows, options and command table come from SceneFixture. The commands are
// registered before a test runs, so Exec can find them, and the windows start out cleared.
class TextCommandsTest : public testing::Test, public SceneFixture {
protected:
    TextCommandsTest() {
        RegisterWindowCommands(commands);
        windows.Clear(options);
    }
    // The default of -1 asks for the current window, so Block() follows SetCurrent while Block(1)
    // does not. The result is dereferenced unchecked, so n must name an existing window.
    MessageBuffer& Block(int n = -1) { return *windows.GetWindowBlock(n); }
};

TEST_F(TextCommandsTest, KeyWaitHoldsTheSceneAndTakesTheWritingDirection) {
    // The direction is held twice, in the font and in the block itself. The wait has to copy the
    // font's value across.
    Block().font.vertical = 1;
    EXPECT_EQ(Exec("<KW>"), 1);
    EXPECT_EQ(advance.keyWait, 1);
    EXPECT_EQ(advance.voiceOnLine, 0);
    EXPECT_EQ(Block().vertical, 1);
}

TEST_F(TextCommandsTest, TimedWaitRunsAndZeroCancelsIt) {
    EXPECT_EQ(Exec("<TW 500>"), 1);
    EXPECT_TRUE(advance.HasTimedWait());
    EXPECT_EQ(Exec("<TW 0>"), 1);
    EXPECT_FALSE(advance.HasTimedWait());
}

TEST_F(TextCommandsTest, WinClearPushesTheNamedWindowToTheBacklog) {
    windows.Append(GameText("一行目"));
    EXPECT_EQ(Exec("<WinClear>"), 0);
    EXPECT_EQ(Block().glyphCount, 0);
    EXPECT_EQ(windows.Backlog().Count(), 1);

    // An empty window pushes nothing, even when the current window holds text.
    windows.Append(GameText("残る"));
    // Window 2 is empty. If the command wrongly took the current window, the count would rise to 2
    // and the two glyphs of 残る would be gone.
    Exec("<WinClear 2>");
    EXPECT_EQ(windows.Backlog().Count(), 1);
    EXPECT_EQ(Block().glyphCount, 2);
    // Window 1 holds text while the current window 0 is asked about: window 1 is pushed.
    windows.SetCurrent(1);
    windows.Append(GameText("窓"));
    windows.SetCurrent(0);
    Exec("<WinClear 1>");
    EXPECT_EQ(windows.Backlog().Count(), 2);
    EXPECT_EQ(Block(1).glyphCount, 0);
    EXPECT_EQ(Block(0).glyphCount, 2);
}

TEST_F(TextCommandsTest, WinClearKeepsTheWindowPositionAndFontState) {
    // These stand for the state that outlives the text: clearing empties the glyphs, but the next
    // message must appear in the same place and size.
    Block().windowX = 40;
    Block().windowY = 560;
    Block().font.size = 30;
    Block().font.originX = 12;
    windows.Append(GameText("文"));
    Exec("<WinClear>");
    EXPECT_EQ(Block().windowX, 40);
    EXPECT_EQ(Block().windowY, 560);
    EXPECT_EQ(Block().font.size, 30);
    EXPECT_EQ(Block().font.originX, 12);
}

TEST_F(TextCommandsTest, WinRubiAndWinEmoAppendToTheCurrentWindow) {
    EXPECT_EQ(Exec("<WinRubi 漢字, かんじ>"), 0);
    // 漢字 fills glyphs 0 and 1, so the icon appended below lands at index 2. The reading is stored
    // without the space that follows the comma.
    EXPECT_EQ(Block().glyphCount, 2);
    ASSERT_EQ(Block().rubyCount, 1);
    EXPECT_EQ(platform::FieldText(Block().ruby[0].text), GameText("かんじ"));
    EXPECT_EQ(Exec("<WinEmo heart>"), 0);
    EXPECT_EQ(Block().glyphs[2].kind, message::kIcon);
    EXPECT_EQ(Block().glyphs[2].icon, -1) << "no icon list loaded";
}

TEST_F(TextCommandsTest, WinAlignTakesItsThreeWordsAndKeepsOthers) {
    // The order matters: the unknown word X comes right after 中 has set 1, so a fall back to 0
    // would show.
    const std::pair<const char*, int> cases[] = {
        {"<WinAlign 中>", 1}, {"<WinAlign X>", 1}, {"<WinAlign 右>", 2}, {"<WinAlign 左>", 0}};
    for (const auto& [tag, alignment] : cases) {
        EXPECT_EQ(Exec(tag), 0);
        EXPECT_EQ(Block().font.alignment, alignment) << tag;
        EXPECT_EQ(messageText.GetAlign(), alignment) << tag;
    }
}

TEST_F(TextCommandsTest, WinMsgHomeMovesTheTextOrigin) {
    EXPECT_EQ(Exec("<WinMsgHome 30, 20>"), 5);
    EXPECT_EQ(Block().font.originX, 30);
    EXPECT_EQ(Block().font.originY, 20);
    // The origin is kept in the block's font and in the text engine, and the command has to update
    // both.
    EXPECT_EQ(messageText.GetOrigin().x, 30);
    EXPECT_EQ(messageText.GetOrigin().y, 20);
}

TEST_F(TextCommandsTest, WinPosAndWinFramePlaceAndShowTheWindow) {
    EXPECT_EQ(Exec("<WinPos 0, 548>"), 5);
    EXPECT_EQ(Block().windowX, 0);
    EXPECT_EQ(Block().windowY, 548);
    EXPECT_EQ(Exec("<WinFrame ON, ON>"), 5);
    EXPECT_EQ(Block().font.frameHidden, 0);
    EXPECT_EQ(Block().font.fadeLevel, 255);
    // The same tag that gave a fade level of 255 must now give 0, so the option alone makes the
    // difference.
    options.effectsOff = 1;  // instant: no fade
    Exec("<WinFrame ON, ON>");
    EXPECT_EQ(Block().font.fadeLevel, 0);
    Exec("<WinFrame OFF>");
    EXPECT_EQ(Block().font.frameHidden, 1);
}

}  // namespace
