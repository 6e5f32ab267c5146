// Choices played frame by frame: the pick, its blink and jump, the countdown's timeout, the mask
// choice, what goes to the backlog and the read flags, and what the scene refuses meanwhile.

#include <gtest/gtest.h>

#include <string>

#include "scene/scene_play.h"
#include "tests/scene/scene_fixture.h"

namespace {

using scene_test::PlayFixture;

// Runs small scripts through a whole play, frame by frame, and checks what choices leave in the
// play's state, the script variables and the host. Typically a test starts its script with Begin,
// steps until a list or mask is up, sets the cursor and the click by hand, then steps on through
// the blink to the jump. Which way the script went is read from x and y, which the scripts set
// behind their labels. The last three tests leave choices aside and check the title question, the
// treasure mode and the skip and auto toggles.
class ChoicePlayTest : public testing::Test, public PlayFixture {
protected:
    // The script is added before the read flags are built, since ChoiceFlag later looks main.txt
    // up among them, and the play starts last, on finished data.
    void Begin(const std::string& source) {
        AddScript("main.txt", source);
        BuildReadFlags();
        play.BeginPlay({}, {});
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Stands in for a click on a row, without any mouse position. Nothing happens until the next
    // Frame sees the click and starts the blink, so the caller has to step at least once.
    void Pick(int record) {
        play.choices.cursor = record;
        play.advance.clickState = CSceneAdvance::kAdvance;
    }
    int ChoiceFlag(int n) {
        const int file = kidoku.FindFile("main.txt");
        return kidoku.File(file).choiceFlags[n];
    }
};

// Each label sets its own variable, so x and y tell which way was taken. The <KW> behind x holds
// the script there; without it the left way would run on into [right] and set y too.
constexpr char kTwoWays[] =
    "道だ<KW><SltAdd 0, left, 左へ><SltAdd 1, right, 右へ><SltRun>"
    "[left]<Mov x, 1><KW>[right]<Mov y, 1><KW>";

TEST_F(ChoicePlayTest, APickBlinksThenJumpsAndGoesToTheBacklog) {
    Begin(kTwoWays);
    Frame();
    play.advance.clickState = CSceneAdvance::kAdvance;
    Frames(2);  // the first click shows the line whole, the second moves on to the list
    play.advance.clickState = CSceneAdvance::kAdvance;
    Frames(2);
    ASSERT_EQ(play.choices.listActive, 1);
    // Every entry of the ring holds an old voice, as after a long play.
    BacklogStore& backlog = play.windows.Backlog();
    MessageBuffer old;
    old.Clear();
    // As many pushes as the ring has entries go round it once, so whichever entries the pick fills
    // next already carry a voice.
    for (int i = 0; i < BacklogStore::kEntries; ++i) {
        backlog.SetVoice(0, "voice_old.ogg");
        backlog.Push(old, messageText);
    }
    // The last push moved on to another entry, so the one now being filled gets the old voice as
    // well.
    backlog.SetVoice(0, "voice_old.ogg");
    const int writeBefore = backlog.WriteIndex();

    Pick(1);
    Frame();
    // The first frame takes the list down and starts the blink. The jump waits for the blink's
    // end, which is why the variables are read after the longer run.
    EXPECT_EQ(play.choices.selecting, 1);
    EXPECT_EQ(play.choices.listActive, 0);
    Frames(30);  // four blinks of at least 200 ms, each seen by a frame
    EXPECT_EQ(play.choices.selecting, 0);
    EXPECT_EQ(Value("y"), 1);
    EXPECT_EQ(Value("x"), 0);
    EXPECT_EQ(ChoiceFlag(1), 1);
    EXPECT_EQ(ChoiceFlag(0), 0);
    // The line before the list and the list itself, then nothing of an old voice.
    EXPECT_EQ(backlog.WriteIndex(), (writeBefore + 2) % BacklogStore::kEntries);
    EXPECT_TRUE(backlog.CurrentVoice(0).empty());
    EXPECT_EQ(play.windows.ChoiceBlock().glyphCount, 0);
}

TEST_F(ChoicePlayTest, APickWhoseJumpFailsShowsTheListAgain) {
    // If a failed jump were taken for a finished choice, the script would go on behind <SltRun>
    // and x would become 1.
    Begin("<SltAdd 0, nowhere, 行き止まり><SltRun>after<Mov x, 1>");
    Frame();
    ASSERT_EQ(play.choices.listActive, 1);
    Pick(0);
    Frames(30);
    EXPECT_EQ(play.choices.listActive, 1) << "the list must come back";
    EXPECT_EQ(Value("x"), 0) << "the text after SltRun must not run";
}

TEST_F(ChoicePlayTest, ACountdownJumpsToItsLabelWhenTimeRunsOut) {
    // Both rows lead to x and the timeout leads to y, so x staying 0 shows that no row was taken
    // on the player's behalf.
    Begin(
        "<SltAdd 0, a, 一><SltAdd 1, b, 二><SltRunCD3 late>[a][b]<Mov x, 1><KW>[late]<Mov y, "
        "1><KW>");
    Frame();
    ASSERT_EQ(play.choices.countdown.active, 1);
    EXPECT_EQ(play.OpenSave(), 0) << "no save during a countdown";
    EXPECT_EQ(play.OpenBacklog(), 0);
    // At 30 frames a second the three seconds last 90 frames: 85 stay short of the end, and the
    // next 10 pass it at 95.
    Frames(85);  // 2.8 s
    EXPECT_EQ(play.choices.listActive, 1);
    Frames(10);
    EXPECT_EQ(play.choices.listActive, 0);
    EXPECT_EQ(play.choices.countdown.active, 0);
    Frame();
    EXPECT_EQ(Value("y"), 1);
    EXPECT_EQ(Value("x"), 0);
}

TEST_F(ChoicePlayTest, ACountdownToAMissingLabelKeepsTheListUp) {
    Begin("<SltAdd 0, a, 一><SltRunCD3 nolabel>[a]<Mov x, 1><KW>");
    Frame();
    // About 3.3 s, so the countdown has run out before the list is checked.
    Frames(100);
    EXPECT_EQ(play.choices.listActive, 1);
    Pick(0);
    Frames(30);
    EXPECT_EQ(Value("x"), 1) << "a row can still be picked";
}

TEST_F(ChoicePlayTest, AMaskChoiceWhoseLabelIsMissingStaysOpen) {
    Begin(
        "<SltMaskAdd 0, nowhere, 0, 0, 0><SltMaskAdd 1, found, 255, 0, 0><SltMaskRun>"
        "[found]<Mov x, 1><KW>");
    Frame();
    ASSERT_EQ(play.choices.maskActive, 1);
    // Without a hit map every point reads black: entry 0, whose label the file lacks.
    play.advance.clickState = CSceneAdvance::kAdvance;
    Frame();
    EXPECT_EQ(play.choices.maskActive, 1);
    EXPECT_EQ(Value("x"), 0);
    // Entry 1 takes over black and entry 0 is removed, so the same click now leads to a label that
    // exists.
    play.choices.mask[1].color = {0, 0, 0};
    play.choices.ClearMaskChoice(0);
    play.advance.clickState = CSceneAdvance::kAdvance;
    Frame();
    EXPECT_EQ(play.choices.maskActive, 0);
    Frame();
    EXPECT_EQ(Value("x"), 1);
}

TEST_F(ChoicePlayTest, SkipComesBackAfterThePickOnlyWhenThePlayerLetsItRun) {
    for (int stopAtChoices : {0, 1}) {
        Begin("<SltAdd 0, a, 一><SltRun>[a]<Mov x, 1><KW>");
        host.barVisible = true;
        play.Options().skipUnread = 1;
        play.Options().stopSkipAtChoices = stopAtChoices;
        ASSERT_EQ(play.SetSkipMode(1), 1);
        Frame();
        EXPECT_EQ(play.Options().skipMode, 0) << "a choice ends skip";
        // With the option at 0 the pick has to remember that skip was running: resumeSkip is 1
        // while the list is up, then drops to 0 as skipMode returns to 1. With the option at 1
        // both stay 0.
        EXPECT_EQ(play.choices.resumeSkip, stopAtChoices == 0 ? 1 : 0);
        Pick(0);
        Frames(30);
        EXPECT_EQ(play.choices.resumeSkip, 0);
        EXPECT_EQ(play.Options().skipMode, stopAtChoices == 0 ? 1 : 0) << stopAtChoices;
        // The first round ends with skip running; it is stopped so that the second round starts
        // from the same state.
        play.StopSkip();
    }
}

TEST_F(ChoicePlayTest, WhileAPickBlinksNothingOpensOverTheScene) {
    Begin(kTwoWays);
    // The list is put up by hand instead of playing the script as far as <SltRun>; an active
    // record and an active list are enough for the blink to start.
    play.choices.records[0].active = 1;
    play.choices.listActive = 1;
    Pick(0);
    Frame();
    ASSERT_EQ(play.choices.selecting, 1);
    EXPECT_EQ(play.OpenSave(), 0);
    EXPECT_EQ(play.OpenLoad(), 0);
    EXPECT_EQ(play.OpenConfig(), 0);
    EXPECT_EQ(play.OpenBacklog(), 0);
    // The zeros alone would not show that the host was never asked for a screen.
    EXPECT_TRUE(host.screens.empty());
}

TEST_F(ChoicePlayTest, TheTitleQuestionNeedsAPlayAndANewPlayForgetsIt) {
    Begin("<KW>");
    host.running = false;
    EXPECT_EQ(play.AskTitleReturn(), 0);
    host.running = true;
    EXPECT_EQ(play.AskTitleReturn(), 1);
    // A single entry shows that the refused call put no question to the host.
    EXPECT_EQ(host.questions, std::vector<int>{2});
    play.SetExtrasMode(CSceneExtras::kSceneReplay);
    play.AskTitleReturn();
    EXPECT_EQ(host.questions.back(), 3);
    // Set by hand, so that the new play has a pending quick save to drop as well as the title
    // question.
    play.advance.quickSavePending = 1;
    play.BeginPlay({}, {});
    EXPECT_EQ(play.advance.titleReturnPending, 0);
    EXPECT_EQ(play.advance.quickSavePending, 0);
}

TEST_F(ChoicePlayTest, TheTreasureModeAsksInsteadOfOpeningTheSettings) {
    Begin("<KW>");
    play.SetExtrasMode(CSceneExtras::kTreasureCollection);
    // The answer is 1 although no screen opens, because the question takes the screen's place.
    EXPECT_EQ(play.OpenConfig(), 1);
    EXPECT_TRUE(host.screens.empty());
    EXPECT_EQ(host.questions, std::vector<int>{2});
    EXPECT_EQ(play.OpenSave(), 0);
    play.SetExtrasMode(CSceneExtras::kNormalPlay);
    EXPECT_EQ(play.OpenFlow(), 1);
    EXPECT_EQ(host.screens, std::vector<SceneScreen>{SceneScreen::kFlow});
}

TEST_F(ChoicePlayTest, SkipAndAutoTogglesSwitchOffAtOnceAndAskToSwitchOn) {
    Begin("line<KW>");
    host.barVisible = true;
    play.Options().skipUnread = 1;
    play.ToggleSkip();
    // Switching on leaves a request that the next Update grants, so skipMode is still 0 here.
    EXPECT_EQ(play.Options().skipMode, 0);
    EXPECT_EQ(play.Options().requestSkip, 1);
    play.Update();
    EXPECT_EQ(play.Options().skipMode, 1);
    play.ToggleSkip();
    EXPECT_EQ(play.Options().skipMode, 0) << "off at once";
    play.ToggleAuto();
    play.Update();
    EXPECT_EQ(play.Options().autoMode, 1);
    play.ToggleAuto();
    EXPECT_EQ(play.Options().autoMode, 0);
}

}  // namespace
