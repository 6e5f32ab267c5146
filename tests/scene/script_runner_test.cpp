// The runner over in-memory scripts: text to the window, speaker lines, the result codes of the
// commands, and the read flags kept in step with the wait tags.

#include "scene/script_runner.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/direct_draw_manager.h"
#include "presentation/text_renderer.h"
#include "tests/scene/scene_fixture.h"

namespace {

using scene_test::GameText;
using scene_test::SceneFixture;

// The wait commands come with the window commands; here they only answer "wait".
int WaitStub(SceneContext&, const TagArgs&) {
    return 1;
}

constexpr pixel::Rgb kTextColour{255, 255, 255};
constexpr pixel::Rgb kReadColour{0, 0, 160};

// The windows draw through the synthetic rasteriser into real text areas, so what the runner
// rendered can be read back from the pixels.
class ScriptRunnerTest : public testing::Test, public SceneFixture {
protected:
    ScriptRunnerTest() {
        commands.Set(Command::KW, WaitStub);
        commands.Set(Command::TW, WaitStub);
        Backend().presenter().SetPixelLayout(platform::kLayoutXrgb8888);
        GetDirectDrawManager().Init(0, 0);
        GetDirectDrawManager().CreatePrimarySurface(primary_);
        renderer_.Init(nullptr);
        messageText.Attach(&renderer_, {});
        options.textColor = {kTextColour.r, kTextColour.g, kTextColour.b};
        options.readTextColor = {kReadColour.r, kReadColour.g, kReadColour.b};
        messageText.LoadColors(options);
        windows.Clear(options);
        windows.CreateSurfaces(options);
    }
    ~ScriptRunnerTest() override {
        windows.ReleaseSurfaces();
        // Detached from this test's display, which goes with the test.
        GetDirectDrawManager().Init(0, 1);
    }
    void Step() { CScriptRunner::Step(ctx); }
    // Whether glyph n of window 0 was drawn into the text area, and in which colour.
    bool Drawn(int n) { return InkOf(n).has_value(); }
    std::optional<pixel::Rgb> InkOf(int n) {
        CDirectDrawSurface& area = windows.TextArea(0);
        const TextPoint at = messageText.GlyphPos(*windows.GetWindowBlock(0), n);
        const MessageBuffer& block = *windows.GetWindowBlock(0);
        const int size = block.glyphs[n].size;
        DeviceContext dc;
        area.GetDC(&dc);
        for (int y = at.y; y < at.y + size; ++y) {
            for (int x = at.x; x < at.x + size / 2; ++x) {
                if (area.GetAlphaPlane()->GetRow(y)[x] == 255) {
                    return pixel::Dispatch(dc.pixelFormat, pixel::Rgb{}, [&](auto traits) {
                        return decltype(traits)::Load(dc.Row(y) + x * decltype(traits)::kBytes);
                    });
                }
            }
        }
        return std::nullopt;
    }

    CDirectDrawSurface primary_;
    CTextRenderer renderer_;
    std::string WindowText() const { return scene_test::WindowText(windows, 0); }
};

TEST_F(ScriptRunnerTest, TextGoesToTheWindowUpToEachWait) {
    AddScript("main.txt", "abc<KW>def<KW>");
    Start("main.txt");
    Step();
    EXPECT_EQ(WindowText(), "abc");
    EXPECT_TRUE(Drawn(2));
    EXPECT_EQ(script.Position(), 7);
    Step();
    EXPECT_EQ(WindowText(), "abcdef");
    EXPECT_TRUE(Drawn(5)) << "the wait drew the window again with the new text";
    EXPECT_TRUE(script.AtEnd());
}

TEST_F(ScriptRunnerTest, ASpeakerLineGivesTheNameAndTheTextBehindIt) {
    AddScript("main.txt", "【アイ】\nこんにちは<KW>\n続き<KW>");
    Start("main.txt");
    Step();
    EXPECT_EQ(windows.Speaker(0), GameText("アイ"));
    EXPECT_EQ(WindowText(), GameText("こんにちは"));
    // Once the window holds text, the line break in front of the next piece stays.
    Step();
    EXPECT_EQ(WindowText(), GameText("こんにちは\n続き"));

    // A name that does not close takes the rest of the unit; a long one is cut to 31 bytes.
    windows.Clear(options);
    AddScript("open.txt", "【名前だけ<KW>【" + std::string(40, 'n') + "】text<KW>");
    Start("open.txt");
    Step();
    EXPECT_EQ(windows.Speaker(0), GameText("名前だけ"));
    EXPECT_EQ(WindowText(), "");
    Step();
    EXPECT_EQ(windows.Speaker(0), std::string(31, 'n'));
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
    AddScript("main.txt", "a<WinPos 1, 2><WinPos 3, 4><Inc x>");
    for (const Case& c : cases) {
        Start("main.txt");
        variables.SetValue("x", 0);
        g_result = c.result;
        g_runs = 0;
        options.skipMode = 1;
        options.autoMode = 1;
        advance.movieActive = 0;
        windows.Clear(options);
        messageText.Append(windows.ChoiceBlock(), "1", 1);
        Step();
        EXPECT_EQ(g_runs, c.goesOn ? 2 : 1) << c.result;
        EXPECT_EQ(Value("x"), c.goesOn ? 1 : 0) << c.result;
        const bool modesOff = c.result == 3 || c.result == 4;
        EXPECT_EQ(options.skipMode, modesOff ? 0 : 1) << c.result;
        EXPECT_EQ(options.autoMode, modesOff ? 0 : 1) << c.result;
        EXPECT_EQ(windows.ChoiceBlock().revealed, c.result == 3 ? 1 : 0) << c.result;
        EXPECT_EQ(advance.movieActive, c.result == 6 ? 1 : 0) << c.result;
        EXPECT_EQ(Drawn(0), c.result == 1) << c.result;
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
        windows.Clear(options);
        options.skipUnread = skipUnread;
        options.skipMode = 1;

        Step();
        EXPECT_EQ(options.skipMode, 1) << skipUnread;
        EXPECT_EQ(InkOf(0), kReadColour) << "a read line is drawn in the read-text colour";
        EXPECT_TRUE(windows.IsRevealed());

        windows.ClearWindow(0);
        Step();
        EXPECT_EQ(options.skipMode, skipUnread) << skipUnread;
        EXPECT_EQ(InkOf(0), kTextColour);
        // Skip ended before the text was rendered, so it reveals glyph by glyph again.
        EXPECT_EQ(windows.IsRevealed(), skipUnread == 1) << skipUnread;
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
