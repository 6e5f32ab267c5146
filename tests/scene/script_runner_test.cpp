// The runner over in-memory scripts: text to the window, speaker lines, the result codes of the
// commands, and the read flags kept in step with the wait tags.

#include "scene/script_runner.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/scene/scene_fixture.h"

namespace {

using scene_test::GameText;
using scene_test::SceneFixture;

// The wait commands come with the window commands; here they only answer "wait".
int WaitStub(SceneContext&, const TagArgs&) {
    return 1;
}

class ScriptRunnerTest : public testing::Test, public SceneFixture {
protected:
    ScriptRunnerTest() {
        commands.Set(Command::KW, WaitStub);
        commands.Set(Command::TW, WaitStub);
    }
    void Step() { CScriptRunner::Step(ctx); }
    std::string WindowText() const { return windows.Window(0).text; }
};

TEST_F(ScriptRunnerTest, TextGoesToTheWindowUpToEachWait) {
    AddScript("main.txt", "abc<KW>def<KW>");
    Start("main.txt");
    Step();
    EXPECT_EQ(WindowText(), "abc");
    EXPECT_EQ(windows.Window(0).renderCount, 1);
    EXPECT_EQ(script.Position(), 7);
    Step();
    EXPECT_EQ(WindowText(), "abcdef");
    EXPECT_EQ(windows.Window(0).renderCount, 2);
    EXPECT_TRUE(script.AtEnd());
    Step();  // the end: nothing more happens
    EXPECT_EQ(windows.Window(0).renderCount, 2);
}

TEST_F(ScriptRunnerTest, ASpeakerLineGivesTheNameAndTheTextBehindIt) {
    AddScript("main.txt", "【アイ】\nこんにちは<KW>\n続き<KW>");
    Start("main.txt");
    Step();
    EXPECT_EQ(platform::FieldText(windows.Window(0).speaker), GameText("アイ"));
    EXPECT_EQ(WindowText(), GameText("こんにちは"));
    // Once the window holds text, the line break in front of the next piece stays.
    Step();
    EXPECT_EQ(WindowText(), GameText("こんにちは\n続き"));

    // A name that does not close takes the rest of the unit; a long one is cut to 31 bytes.
    windows.Clear();
    AddScript("open.txt", "【名前だけ<KW>【" + std::string(40, 'n') + "】text<KW>");
    Start("open.txt");
    Step();
    EXPECT_EQ(platform::FieldText(windows.Window(0).speaker), GameText("名前だけ"));
    EXPECT_EQ(WindowText(), "");
    Step();
    EXPECT_EQ(platform::FieldText(windows.Window(0).speaker), std::string(31, 'n'));
    EXPECT_EQ(WindowText(), "text");
}

TEST_F(ScriptRunnerTest, TextBehindTheLastTagIsNeverShownButAFinalTagRuns) {
    AddScript("main.txt", "<Inc x>never shown");
    AddScript("last.txt", "shown<Inc x>");
    Start("main.txt");
    Step();
    EXPECT_EQ(Value("x"), 1);
    EXPECT_EQ(WindowText(), "");
    EXPECT_TRUE(script.AtEnd());
    Start("last.txt");
    Step();
    EXPECT_EQ(Value("x"), 2);
    EXPECT_EQ(WindowText(), "shown");
}

// What the runner does after each result code of a command.
int g_result = 0;
int g_runs = 0;
int ResultStub(SceneContext&, const TagArgs&) {
    ++g_runs;
    return g_result;
}

TEST_F(ScriptRunnerTest, ResultCodesDecideWhetherTheStepGoesOn) {
    struct Case {
        int result;
        bool goesOn;
    };
    const Case cases[] = {{0, true},  {1, false}, {2, false}, {3, false},
                          {4, false}, {5, true},  {6, false}, {7, true}};
    commands.Set(Command::WinPos, ResultStub);
    AddScript("main.txt", "<WinPos 1, 2><WinPos 3, 4><Inc x>");
    for (const Case& c : cases) {
        Start("main.txt");
        variables.SetValue("x", 0);
        g_result = c.result;
        g_runs = 0;
        options.skipMode = 1;
        options.autoMode = 1;
        advance.movieActive = 0;
        windows.Clear();
        Step();
        EXPECT_EQ(g_runs, c.goesOn ? 2 : 1) << c.result;
        EXPECT_EQ(Value("x"), c.goesOn ? 1 : 0) << c.result;
        const bool modesOff = c.result == 3 || c.result == 4;
        EXPECT_EQ(options.skipMode, modesOff ? 0 : 1) << c.result;
        EXPECT_EQ(options.autoMode, modesOff ? 0 : 1) << c.result;
        EXPECT_EQ(windows.ChoiceList().shownWhole, c.result == 3 ? 1 : 0) << c.result;
        EXPECT_EQ(advance.movieActive, c.result == 6 ? 1 : 0) << c.result;
        EXPECT_EQ(windows.Window(0).renderCount, c.result == 1 ? 1 : 0) << c.result;
    }
}

TEST_F(ScriptRunnerTest, OnlyKWAndTWTagsAreReadFlagLines) {
    // Four waits, of which "<KW >" (a blank behind the name) is no line: three lines.
    AddScript("main.txt", "a<KW>b<KW >c<TW 10>d<tw 5>");
    Start("main.txt");
    const int file = kidoku.FindFile("main.txt");
    ASSERT_GE(file, 0);
    ASSERT_EQ(kidoku.File(file).LineCount(), 3);

    const int linesAfter[] = {1, 1, 2, 3};
    for (int expected : linesAfter) {
        Step();
        EXPECT_EQ(kidoku.CurrentLine(), expected);
    }
    for (int line = 0; line < 3; ++line)
        EXPECT_EQ(kidoku.File(file).lineFlags[line], 1) << line;
}

TEST_F(ScriptRunnerTest, SkipStopsAtTheFirstUnreadLineUnlessUnreadTextMayBeSkipped) {
    AddScript("main.txt", "first<KW>second<KW>third<KW>");
    for (int skipUnread : {0, 1}) {
        Start("main.txt");
        const int file = kidoku.FindFile("main.txt");
        kidoku.MarkLineRead();  // the first line was read in an earlier play
        windows.Clear();
        options.skipUnread = skipUnread;
        options.skipMode = 1;

        Step();
        EXPECT_EQ(options.skipMode, 1) << skipUnread;
        EXPECT_EQ(windows.Window(0).renderedRead, 1);
        EXPECT_EQ(windows.Window(0).shownWhole, 1);

        windows.Window(0).shownWhole = 0;
        Step();
        EXPECT_EQ(options.skipMode, skipUnread) << skipUnread;
        EXPECT_EQ(windows.Window(0).renderedRead, 0);
        // Skip ended before the text was rendered, so it reveals glyph by glyph again.
        EXPECT_EQ(windows.Window(0).shownWhole, skipUnread) << skipUnread;
        EXPECT_EQ(kidoku.File(file).lineFlags[1], 1);
    }
}

TEST_F(ScriptRunnerTest, AScriptThatNeverWaitsStillHandsTheFrameBack) {
    AddScript("main.txt", "[loop]<Inc x><Jump loop>");
    Start("main.txt");
    Step();
    EXPECT_EQ(Value("x"), CScriptRunner::kUnitBudget / 2);
    Step();
    EXPECT_EQ(Value("x"), CScriptRunner::kUnitBudget);
}

TEST_F(ScriptRunnerTest, AScriptThatCouldNotBeLoadedEndsAtOnce) {
    Start("missing.txt");
    EXPECT_TRUE(script.AtEnd());
    Step();
    EXPECT_EQ(WindowText(), "");
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(ScriptRunnerTest, TextTooLongForOneUnitShowsItsBoxOncePerScriptEvenInALoop) {
    AddScript("main.txt", "[loop]" + std::string(1100, 'a') + "<KW><Jump loop>");
    AddScript("other.txt", std::string(1100, 'b') + "<KW>");
    Start("main.txt");
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_EQ(Backend().dialogs().Boxes().size(), 1u);
    // Another script is another text, and its overflow is told again.
    script.Load("other.txt");
    script.SetPosition(0);
    Step();
    EXPECT_EQ(Backend().dialogs().Boxes().size(), 2u);
}

}  // namespace
