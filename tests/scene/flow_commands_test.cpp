// The flow, variable and system commands, run as the runner hands them tags.

#include "scene/flow_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "tests/scene/scene_fixture.h"

namespace {

using scene_test::SceneFixture;

class FlowCommandsTest : public testing::Test, public SceneFixture {};

TEST_F(FlowCommandsTest, ArithmeticTruncatesTowardZeroAndWrapsAt32Bits) {
    struct Case {
        const char* name;
        std::vector<const char*> tags;
        int expected;
    };
    const Case cases[] = {
        {"mov then add a variable", {"<Mov x, 5>", "<Mov y, 3>", "<Add x, y>"}, 8},
        {"division truncates", {"<Mov x, -7>", "<Div x, 2>"}, -3},
        {"remainder takes the dividend's sign", {"<Mov x, -7>", "<Mod x, 3>"}, -1},
        {"division by zero keeps the value", {"<Mov x, 41>", "<Div x, 0>"}, 41},
        {"remainder by zero keeps the value", {"<Mov x, 41>", "<Mod x, 0>"}, 41},
        {"divisor from a variable", {"<Mov x, 100>", "<Mov y, 7>", "<Mod x, y>"}, 2},
        {"add wraps", {"<Mov x, 2147483647>", "<Add x, 1>"}, INT_MIN},
        {"inc wraps", {"<Mov x, 2147483647>", "<Inc x>"}, INT_MIN},
        {"sub wraps", {"<Mov x, -2147483648>", "<Sub x, 1>"}, INT_MAX},
        {"dec wraps", {"<Mov x, -2147483648>", "<Dec x>"}, INT_MAX},
        {"mul wraps", {"<Mov x, 65536>", "<Mul x, 65536>"}, 0},
        {"mul keeps the low 32 bits", {"<Mov x, 123456789>", "<Mul x, 1000>"}, -1097262584},
        {"most negative / -1", {"<Mov x, -2147483648>", "<Div x, -1>"}, INT_MIN},
        {"most negative mod -1", {"<Mov x, -2147483648>", "<Mod x, -1>"}, 0},
        {"number text that is no variable", {"<Mov x, 5abc>"}, 5},
        {"names without case", {"<Mov X, 4>", "<mul x, 3>", "<SUB x, 2>"}, 10},
    };
    for (const Case& c : cases) {
        variables.SetValue("x", 0);
        for (const char* tag : c.tags)
            EXPECT_EQ(Exec(tag), 0) << c.name;
        EXPECT_EQ(Value("x"), c.expected) << c.name;
    }
}

TEST_F(FlowCommandsTest, EveryAssignmentOfTheScriptIsToldToTheVariableViewer) {
    CViewerNumList viewer;
    variables.SetViewer(&viewer);
    for (const char* tag :
         {"<Mov small, 9>", "<Add small, 1>", "<Sub x, 1>", "<Mul x, 1>", "<Div x, 1>",
          "<Mod x, 1>", "<Inc x>", "<Dec x>", "<Rnd x, 1, 1>", "<Mov s, hi>", "<Add s, !>"})
        Exec(tag);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"small", "6"}, {"small", "6"}, {"x", "-1"}, {"x", "-1"}, {"x", "-1"},  {"x", "0"},
        {"x", "1"},     {"x", "0"},     {"x", "1"},  {"s", "hi"}, {"s", "hi!"},
    };
    ASSERT_EQ(viewer.GetNotices().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(viewer.GetNotices()[i].text, expected[i].first) << i;
        EXPECT_EQ(viewer.GetNotices()[i].detail, expected[i].second) << i;
    }
}

TEST_F(FlowCommandsTest, ResultsAreClampedToTheVariablesRange) {
    Exec("<Mov small, 5>");
    EXPECT_EQ(Value("small"), 5);
    Exec("<Mov y, 3>");
    Exec("<Add small, y>");
    EXPECT_EQ(Value("small"), 6);
    Exec("<Sub small, 100>");
    EXPECT_EQ(Value("small"), 0);
    // A wrapped result is clamped like any other.
    Exec("<Mov x, 2147483647>");
    Exec("<Mov small, 3>");
    Exec("<Add small, x>");
    EXPECT_EQ(Value("small"), 0);
    // A target that is no variable is left alone, and nothing else changes.
    Exec("<Mov nothing, 3>");
    Exec("<Inc nothing>");
    EXPECT_EQ(variables.FindNum("nothing"), nullptr);
}

TEST_F(FlowCommandsTest, StringVariablesTakeTextsAndAppend) {
    Exec("<Mov x, 12>");
    Exec("<Mov s, x>");
    EXPECT_EQ(String("s"), "12");
    Exec("<Mov s, nobody>");
    EXPECT_EQ(String("s"), "nobody");
    Exec("<Mov t, s>");
    EXPECT_EQ(String("t"), "nobody");
    Exec("<Add t, x>");
    EXPECT_EQ(String("t"), "nobody12");
    Exec("<Add t, 名前>");
    EXPECT_EQ(String("t"), scene_test::GameText("nobody12名前"));
    // The scene title shows the date variable: an assignment refreshes it.
    EXPECT_EQ(std::count(play.calls.begin(), play.calls.end(), "ShowSceneTitle"), 3);
}

TEST_F(FlowCommandsTest, StringsAndTitlesAreCutToTheirFieldsOnACharacterBoundary) {
    // 127 two-byte characters and one more byte is 255 bytes: a value holds exactly that.
    std::string value;
    for (int i = 0; i < 127; ++i)
        value += "あ";
    Exec("<Mov s, a" + value + ">");
    EXPECT_EQ(String("s").size(), 255u);
    // Appending a two-byte character to 255 bytes cannot split it: it is left out.
    Exec("<Add s, い>");
    EXPECT_EQ(String("s").size(), 255u);
    Exec("<Mov s, ab>");
    for (int i = 0; i < 20; ++i)
        Exec("<Add s, " + value.substr(0, 3 * 20) + ">");
    const std::string s = String("s");
    EXPECT_EQ(s.size(), 254u);  // "ab" and 126 whole characters
    EXPECT_EQ(s.substr(s.size() - 2), scene_test::GameText("あ"));

    std::string title;
    for (int i = 0; i < 40; ++i)
        title += "章";
    Exec("<SceneSet x" + title + ">");
    EXPECT_EQ(windows.Title().size(), 63u);  // "x" and 31 characters
}

TEST_F(FlowCommandsTest, RndStaysInItsRangeAndAnEmptyRangeGivesTheMinimum) {
    random.Seed(7);
    std::vector<int> seen(7, 0);
    for (int i = 0; i < 600; ++i) {
        Exec("<Rnd x, 1, 6>");
        const int v = Value("x");
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        ++seen[v];
    }
    for (int v = 1; v <= 6; ++v)
        EXPECT_GT(seen[v], 0) << v;

    Exec("<Mov y, 9>");
    Exec("<Rnd x, y, 8>");  // maximum = minimum - 1: an empty range
    EXPECT_EQ(Value("x"), 9);
    Exec("<Rnd x, 5, -100>");
    EXPECT_EQ(Value("x"), 5);
    Exec("<Rnd x, -2147483648, 2147483647>");  // the widest range does not overflow
    EXPECT_GE(Value("x"), INT_MIN);
    EXPECT_LE(Value("x"), INT_MIN + 32767);
}

// If: the conditions of one tag against x = 1 and y = 0.
TEST_F(FlowCommandsTest, IfConditionsReadTheSameWhateverTheSpacing) {
    AddScript("main.txt", "<Mov z, 0>[top]<Mov z, 1>");
    Start("main.txt");
    struct Case {
        const char* tag;
        bool jumps;
    };
    const Case cases[] = {
        {"<If top, x==1>", true},       {"<If top, x == 1>", true},
        {"<If top,x=1>", true},         {"<If top, (x==1)>", true},
        {"<If top, ( x >= 1 )>", true}, {"<If top, \tx\t!=\t0>", true},
        {"<If top, x<=1>", true},       {"<If top, (x>0)>", true},
        {"<If top, (y<x)>", true},      {"<If top, (x>1)>", false},
        {"<If top, x<1>", false},       {"<If top, x!=1>", false},
        {"<If top, x>", false},      // no operator
        {"<If top, x<>0>", false},   // no such operator
        {"<If top, (x!0)>", false},  // nor this one
        {"<If top, (-1<y)>", true},  // numbers on both sides
        {"<If TOP, x==1>", true},    // labels without case
        {"<If nowhere, x==1>", false},
    };
    for (const Case& c : cases) {
        variables.SetValue("x", 1);
        variables.SetValue("y", 0);
        script.SetPosition(0);
        Exec(c.tag);
        EXPECT_EQ(script.Position(), c.jumps ? Behind("[top]") : 0) << c.tag;
    }
}

TEST_F(FlowCommandsTest, IfJoinsConditionsWithAndAndSeparatesGroupsWithOr) {
    AddScript("main.txt", "[top]");
    Start("main.txt");
    struct Case {
        const char* tag;
        int x, y;
        bool jumps;
    };
    const Case cases[] = {
        {"<If top, (x>0), &, (y>0)>", 1, 1, true},
        {"<If top, (x>0), &, (y>0)>", 1, 0, false},
        {"<If top, (x>0), &, (y>0)>", 0, 1, false},
        {"<If top, (x>0), |, (y>0)>", 0, 1, true},
        {"<If top, (x>0), |, (y>0)>", 1, 0, true},
        {"<If top, (x>0), |, (y>0)>", 0, 0, false},
        // (x and y) or (not x and not y)
        {"<If top, (x>0), &, (y>0), |, (x<=0), &, (y<=0)>", 0, 0, true},
        {"<If top, (x>0), &, (y>0), |, (x<=0), &, (y<=0)>", 1, 0, false},
        // A false group does not spoil the next one.
        {"<If top, (x>5), &, (y>5), |, (x==2)>", 2, 0, true},
        // A trailing "&" promises a condition that is not there: the group never closes.
        {"<If top, (x>0), &>", 1, 0, false},
        // Any separator beginning with "|" ends a group, and a group that holds jumps there:
        // a script written with "||" gets the alternative it asked for.
        {"<If top, (x>0), ||, (y>0)>", 1, 0, true},
        {"<If top, (x>0), ||, (y>0)>", 0, 1, true},
        {"<If top, (x>0), ||, (y>0)>", 0, 0, false},
    };
    for (const Case& c : cases) {
        variables.SetValue("x", c.x);
        variables.SetValue("y", c.y);
        script.SetPosition(-1);
        Exec(c.tag);
        EXPECT_EQ(script.Position(), c.jumps ? Behind("[top]") : -1)
            << c.tag << " x=" << c.x << " y=" << c.y;
    }
}

TEST_F(FlowCommandsTest, IfWithAFileLoadsItAndJumpsToItsLabel) {
    AddScript("main.txt", "<If story2.txt, top, (x>0)>after");
    AddScript("story2.txt", "text[top]more");
    Start("main.txt");
    script.SetPosition(Behind(">"));
    Exec("<If story2.txt, top, (x>0)>");
    EXPECT_EQ(script.FileName(), "main.txt");  // x is 0

    variables.SetValue("x", 1);
    Exec("<If story2.txt, top, (x>0)>");
    EXPECT_EQ(script.FileName(), "story2.txt");
    EXPECT_EQ(script.Position(), Behind("[top]"));
}

TEST_F(FlowCommandsTest, TagsKeepTheirFirst50Arguments) {
    AddScript("main.txt", "[yes]");
    Start("main.txt");
    // 24 conditions that hold, joined by "&" (48 arguments behind the label), then one that
    // fails: it stands at argument 50 and is not kept, so the group holds.
    std::string tag = "<If yes";
    for (int i = 0; i < 24; ++i)
        tag += ", x==0, &";
    tag += ", x==0, &, x==1>";
    TagArgs args;
    EXPECT_EQ(args.Parse(scene_test::GameText(tag)), TagArgs::kMaxArgs);
    EXPECT_EQ(args[49], "x==0");
    EXPECT_EQ(args[50], "");

    script.SetPosition(0);
    Exec(tag);
    EXPECT_EQ(script.Position(), Behind("[yes]"));
}

TEST_F(FlowCommandsTest, JumpAndJumpRWithReturnComeBackBehindTheTag) {
    AddScript("main.txt",
              "<JumpR sub>A<JumpR other.txt, far>B<Jump end>\n"
              "[sub]<Return>\n"
              "[end]");
    AddScript("other.txt", "[far]<Return>");
    Start("main.txt");

    script.SetPosition(Behind("<JumpR sub>"));
    Exec("<JumpR sub>");
    EXPECT_EQ(script.Position(), Behind("[sub]"));
    Exec("<Return>");
    EXPECT_EQ(script.Position(), Behind("<JumpR sub>"));
    EXPECT_EQ(script.State().calls.top, 0);

    script.SetPosition(Behind("<JumpR other.txt, far>"));
    Exec("<JumpR other.txt, far>");
    EXPECT_EQ(script.FileName(), "other.txt");
    EXPECT_EQ(script.Position(), Behind("[far]"));
    Exec("<Return>");
    EXPECT_EQ(script.FileName(), "main.txt");
    EXPECT_EQ(script.Position(), Behind("<JumpR other.txt, far>"));

    Exec("<Jump end>");
    EXPECT_EQ(script.Position(), Behind("[end]"));
    // A return address on the stack survives a plain jump; JumpClear drops it.
    Exec("<JumpR sub>");
    Exec("<JumpClear>");
    EXPECT_EQ(script.State().calls.top, 0);
    const int here = script.Position();
    Exec("<Return>");
    EXPECT_EQ(script.Position(), here);
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(FlowCommandsTest, ReturnOnAnEmptyStackGoesOnBehindIt) {
    AddScript("main.txt", "<Return>rest");
    Start("main.txt");
    script.SetPosition(Behind("<Return>"));
    EXPECT_EQ(Exec("<Return>"), 0);
    EXPECT_EQ(script.Position(), Behind("<Return>"));
    EXPECT_EQ(script.FileName(), "main.txt");
}

TEST_F(FlowCommandsTest, AFailedJumpKeepsTheScriptAndThePosition) {
    AddScript("main.txt", "[here]text<Jump x>more");
    AddScript("other.txt", "[there]");
    Start("main.txt");
    const std::string text(script.Text());
    const char* tags[] = {
        "<Jump other.txt, missing>",                       // the label is not in the other file
        "<Jump absent.txt, there>",                        // the file cannot be read
        "<If other.txt, missing, x==0>",                   // the same through If
        "<JumpR other.txt, missing>",                      // a call that cannot jump pushes nothing
        "<Jump missing>",                                  // the current file has no such label
        "<Jump abcdefghijklmnopqrstuvwxyz12.txt, there>",  // 32 bytes: no name fits
    };
    for (const char* tag : tags) {
        log.clear();
        script.SetPosition(Behind("text"));
        Exec(tag);
        EXPECT_EQ(script.FileName(), "main.txt") << tag;
        EXPECT_EQ(script.Text(), text) << tag;
        EXPECT_EQ(script.Position(), Behind("text")) << tag;
        EXPECT_EQ(script.State().calls.top, 0) << tag;
        EXPECT_EQ(log.size(), 1u) << tag;
    }
}

TEST_F(FlowCommandsTest, ACallOnAFullStackIsRefused) {
    AddScript("main.txt", "[sub]" + std::string(200, 'x'));
    Start("main.txt");
    for (int i = 0; i < CallStack::kDepth; ++i) {
        script.SetPosition(i);
        Exec("<JumpR sub>");
    }
    ASSERT_EQ(script.State().calls.top, CallStack::kDepth);
    script.SetPosition(1);
    log.clear();
    Exec("<JumpR sub>");
    EXPECT_EQ(script.Position(), 1);
    EXPECT_EQ(script.State().calls.top, CallStack::kDepth);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(Backend().dialogs().Boxes().size(), 1u);
    // The stack unwinds in order.
    Exec("<Return>");
    EXPECT_EQ(script.Position(), CallStack::kDepth - 1);
}

TEST_F(FlowCommandsTest, SystemCommandsReachThePlay) {
    EXPECT_EQ(Exec("<SceneSet 第二章>"), 0);
    EXPECT_EQ(windows.Title(), scene_test::GameText("第二章"));
    EXPECT_EQ(Exec("<SystemIcon ON>"), 2);
    EXPECT_EQ(advance.barShown, 1);
    EXPECT_EQ(Exec("<SystemIcon OFF>"), 2);
    EXPECT_EQ(advance.barShown, 0);
    EXPECT_EQ(Exec("<SaveRun>"), 3);
    EXPECT_EQ(advance.saveRunPending, 1);
    EXPECT_EQ(Exec("<TitleReturn>"), 2);
    const std::vector<std::string> expected = {"ShowSceneTitle", "ShowSystemBar 0",
                                               "ShowSystemBar 1", "OpenSave", "ReturnToTitle"};
    EXPECT_EQ(play.calls, expected);

    // The special play's end restores the game it was entered from instead.
    play.calls.clear();
    play.extras.SetMode(CSceneExtras::kSpecialPlay, variables);
    EXPECT_EQ(Exec("<TitleReturn>"), 2);
    EXPECT_EQ(play.extras.GetMode(), CSceneExtras::kNormalPlay);
    EXPECT_EQ(play.calls, (std::vector<std::string>{"LoadGame special.sav", "RedrawWithCross"}));
}

TEST_F(FlowCommandsTest, RkoScopeSlidesOrJumpsAndMarksTheSceneChanged) {
    EXPECT_EQ(Exec("<RkoScope ON>"), 0);
    EXPECT_EQ(slots.sceneChanged, 1);
    EXPECT_EQ(slots.ScopeTarget(), 1);
    EXPECT_EQ(slots.ScopeLevel(), 0);
    for (int frame = 0; frame < 25; ++frame)
        slots.StepScope();
    EXPECT_EQ(slots.ScopeLevel(), 250);
    slots.StepScope();
    EXPECT_EQ(slots.ScopeLevel(), CSceneSlots::kScopeFull);
    Exec("<RkoScope OFF, ON>");
    EXPECT_EQ(slots.ScopeLevel(), 0);
    Exec("<RkoScope on, on>");
    EXPECT_EQ(slots.ScopeLevel(), CSceneSlots::kScopeFull);
}

TEST_F(FlowCommandsTest, ADemoReturnsToItsLabelAndMode) {
    AddScript("main.txt", "<DemoRun back>demo text[back]after");
    AddScript("other.txt", "[far]");
    Start("main.txt");
    play.extras.SetMode(CSceneExtras::kSceneReplay, variables, 1, 4);
    EXPECT_EQ(Value("g_scene_page"), 2);
    EXPECT_EQ(Value("g_scene_no"), 5);

    script.SetPosition(Behind("<DemoRun back>"));
    Exec("<DemoRun back>");
    EXPECT_EQ(play.extras.GetMode(), CSceneExtras::kDemo);
    EXPECT_EQ(play.extras.Demo().active, 1);
    EXPECT_EQ(Value("g_scene_mode"), 1);
    EXPECT_EQ(Value("g_scene_page"), 0);

    Exec("<DemoEnd>");
    EXPECT_EQ(script.Position(), Behind("[back]"));
    EXPECT_EQ(play.extras.GetMode(), CSceneExtras::kSceneReplay);
    EXPECT_EQ(play.extras.Demo().active, 0);
    // A second DemoEnd has no demo to end: nothing moves.
    script.SetPosition(3);
    Exec("<DemoEnd>");
    EXPECT_EQ(script.Position(), 3);
    EXPECT_EQ(play.extras.GetMode(), CSceneExtras::kSceneReplay);

    // With a file the demo returns into that file.
    Exec("<DemoRun other.txt, far>");
    Exec("<DemoEnd>");
    EXPECT_EQ(script.FileName(), "other.txt");
    // A file name that does not fit a script name never starts a demo.
    log.clear();
    Exec("<DemoRun abcdefghijklmnopqrstuvwxyz12.txt, far>");
    EXPECT_EQ(play.extras.Demo().active, 0);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(FlowCommandsTest, WebJumpOpensTheAddressAsItStands) {
    EXPECT_EQ(Exec("<WebJump example.com/a;b&c=$(x)>"), 0);
    Exec("<WebJump >");
    const std::vector<std::string> expected = {"http://example.com/a;b&c=$(x)"};
    EXPECT_EQ(Backend().dialogs().OpenedUrls(), expected);
}

TEST_F(FlowCommandsTest, ReadFlagsFollowAJumpACallAndAReturnIntoAnotherFile) {
    AddScript("main.txt", "one<KW><Jump other.txt, far>two<KW><JumpR other.txt, far>three<KW>");
    AddScript("other.txt", "a<KW>b<KW>[far]c<KW><Return>");
    Start("main.txt");
    // Each tag runs with the position behind it, as the runner leaves it.
    const int jumpAt = Behind("<Jump other.txt, far>");
    const int callAt = Behind("<JumpR other.txt, far>");
    struct Step {
        const char* what;
        int from;  // -1: where the last step left it
        const char* tag;
        const char* file;
        int line;  // waits passed in that file
    } steps[] = {
        {"jump", jumpAt, "<Jump other.txt, far>", "other.txt", 2},
        {"call", callAt, "<JumpR other.txt, far>", "other.txt", 2},
        {"return", -1, "<Return>", "main.txt", 2},
    };
    for (const Step& s : steps) {
        if (s.from >= 0) {
            script.Load("main.txt");
            script.SetPosition(s.from);
            kidoku.SelectFile("main.txt", s.from);
        }
        // The counter starts out wrong, so that only a repositioning gets it right.
        for (int i = 0; i < 3; ++i)
            kidoku.NextLine();
        Exec(s.tag);
        EXPECT_EQ(kidoku.CurrentFileName(), s.file) << s.what;
        EXPECT_EQ(kidoku.CurrentLine(), s.line) << s.what;
    }
    EXPECT_EQ(script.Position(), callAt);
    EXPECT_TRUE(log.empty()) << log.front();
}

}  // namespace
