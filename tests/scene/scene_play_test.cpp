// The scene's rules frame by frame: play start, skip and auto requests, the questions the
// update answers, key and timed waits, choices and movies holding the script, the extras modes.

#include "scene/scene_play.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scene/scene_fixture.h"
#include "velmora_scene/viewer_texts.h"

namespace {

using scene_test::PlayFixture;

// The wait commands come with the window commands; here KW waits for a click and TW for its
// milliseconds, as they will.
int KeyWait(SceneContext& ctx, const TagArgs&) {
    // The flag alone holds the script; the play's update clears it on a click, in auto mode or in
    // skip mode.
    ctx.advance.keyWait = 1;
    return 1;
}
int TimedWait(SceneContext& ctx, const TagArgs& args) {
    // The wait counts on the platform clock, which Frame() moves on by 33 ms, so the tests reach
    // its end without real time passing.
    ctx.advance.StartTimedWait(static_cast<uint32_t>(command_args::Number(ctx, args[0])),
                               platform::Active().GetClock().NowMs());
    return 1;
}

// PlayFixture has attached the play by the time this constructor's body runs, so the two handlers
// set there replace what the command table holds for KW and TW.
class ScenePlayTest : public testing::Test, public PlayFixture {
protected:
    ScenePlayTest() {
        play.Commands().Set(Command::KW, KeyWait);
        play.Commands().Set(Command::TW, TimedWait);
    }
    // The script has to be added before the read flags are built, because they are built over the
    // files present at that moment. The empty names start main.txt from its first byte.
    void Begin(const std::string& source) {
        AddScript("main.txt", source);
        BuildReadFlags();
        play.BeginPlay({}, {});
    }
    OptionBlock& Options() { return play.Options(); }
    // Sets the state a finished click leaves; an update that uses it brings it back to kNoClick.
    void Click() { play.advance.clickState = CSceneAdvance::kAdvance; }
};

TEST_F(ScenePlayTest, APlayStartsAfreshFromMainTxt) {
    AddScript("main.txt", "<Inc x>[top]<Mov y, 4>");
    AddScript("other.txt", "<Inc z>");
    BuildReadFlags();
    // From here to the timed wait, everything a new play must put back is given a value that
    // differs from its starting one.
    variables.SetValue("x", 10);
    variables.SetValue("g_scene_mode", 1);
    play.SetExtrasMode(CSceneExtras::kMusicMode);
    Options().skipMode = 1;
    Options().autoMode = 1;
    play.advance.StartTimedWait(1000, 0);

    play.BeginPlay({}, {});
    EXPECT_EQ(play.script.FileName(), "main.txt");
    // Without a label the play starts at 0, ahead of [top], which is why the Inc before the label
    // runs too.
    EXPECT_EQ(play.script.Position(), 0);
    EXPECT_EQ(Value("x"), 0);  // the declared value again
    EXPECT_EQ(Value("g_scene_mode"), 0);
    EXPECT_EQ(play.GetExtrasMode(), CSceneExtras::kNormalPlay);
    EXPECT_EQ(Options().skipMode, 0);
    EXPECT_EQ(Options().autoMode, 0);
    EXPECT_FALSE(play.advance.HasTimedWait());
    EXPECT_FALSE(host.barVisible);
    EXPECT_EQ(host.barReloads, 1);
    EXPECT_EQ(host.deleted, std::vector<std::string>{"save_sel.sav"});
    EXPECT_EQ(play.slots.Count(), CSceneSlots::kDefaultSlots);
    EXPECT_EQ(play.zooms.Count(), CSceneZooms::kDefaultZooms);
    EXPECT_EQ(play.sound.RecordCount(), CSceneSound::kChannelCount);

    // One update runs both tags: neither of them holds the script, and the label between them does
    // not stop it.
    Frame();
    EXPECT_EQ(Value("x"), 1);
    EXPECT_EQ(Value("y"), 4);

    play.BeginPlay("other.txt", {});
    Frame();
    EXPECT_EQ(Value("z"), 1);
}

TEST_F(ScenePlayTest, EachPlayListsItsPicturesWithTheSurfaceViewerAfresh) {
    // The second round would find more entries than expected if the first play's pictures stayed
    // listed.
    for (int play_number = 0; play_number < 2; ++play_number) {
        SCOPED_TRACE(play_number);
        Begin("text");
        ASSERT_EQ(surfaceViewer.GetObjectCount(),
                  CSceneSlots::kDefaultSlots + CSceneZooms::kDefaultZooms);
        // Slots come first in the object list, so the first zoom has the index kDefaultSlots.
        EXPECT_EQ(surfaceViewer.GetObject(0), play.slots.Get(0)->surface.get());
        EXPECT_EQ(surfaceViewer.GetObject(CSceneSlots::kDefaultSlots),
                  play.zooms.Get(0)->surface.get());

        struct Listed {
            const CDirectDrawSurface* surface;
            std::string name;
        };
        // The order matters, as the viewer is compared index by index: the screen, the two work
        // surfaces, then text area and frame for each window, and the choice text last.
        std::vector<Listed> expected = {
            {&screen, "Secondery"}, {&play.surfaces.dst, "Dst"}, {&play.surfaces.src, "Src"}};
        for (int n = 0; n < CSceneWindows::kWindowCount; ++n) {
            expected.push_back({&play.windows.TextArea(n), viewer_texts::kTextArea});
            expected.push_back({play.windows.GetWindowFrame(n), viewer_texts::kWindowFrame});
        }
        expected.push_back({&play.choices.TextSurface(), viewer_texts::kChoiceArea});
        ASSERT_EQ(surfaceViewer.GetSurfaceCount(), static_cast<int>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            const int n = static_cast<int>(i);
            EXPECT_EQ(surfaceViewer.GetSurface(n), expected[i].surface) << i;
            EXPECT_EQ(surfaceViewer.GetSurfaceName(n), expected[i].name) << i;
        }
    }
}

TEST_F(ScenePlayTest, SkipAndAutoRequestsAreGrantedOrDroppedAtTheNextUpdate) {
    Begin("line<KW>");
    host.barVisible = true;
    struct Case {
        const char* name;
        bool running, barVisible, choiceOpen, lineRead, skipUnread;
        bool skipGranted, autoGranted;
    };
    // Skip needs a read line or skipUnread, while auto ignores both: the unread line refuses skip
    // and still grants auto. A stopped scene, a hidden bar or an open choice refuses the two
    // together.
    const Case cases[] = {
        {"all allowed", true, true, false, true, false, true, true},
        {"unread line", true, true, false, false, false, false, true},
        {"unread line, skip unread on", true, true, false, false, true, true, true},
        {"scene not running", false, true, false, true, false, false, false},
        {"bar hidden", true, false, false, true, false, false, false},
        {"choice open", true, true, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        // Rebuilding drops the mark a former case set, so the line is unread again unless this
        // case marks it.
        BuildReadFlags();
        kidoku.SelectFile("main.txt", 0);
        if (c.lineRead)
            kidoku.MarkLineRead();
        host.running = c.running;
        host.barVisible = c.barVisible;
        play.choices.listActive = c.choiceOpen ? 1 : 0;
        play.advance.keyWait = 1;  // the script holds, so the update only answers requests
        Options().skipUnread = c.skipUnread ? 1 : 0;
        Options().skipMode = 0;
        Options().autoMode = 0;
        Options().requestSkip = 1;
        Options().requestAuto = 1;
        play.Update();
        // A refused request is cleared as well; left standing, it would be granted later, once the
        // bar came back or the choice closed.
        EXPECT_EQ(Options().requestSkip, 0) << c.name;
        EXPECT_EQ(Options().requestAuto, 0) << c.name;
        EXPECT_EQ(Options().skipMode, c.skipGranted ? 1 : 0) << c.name;
        EXPECT_EQ(host.barSkip, c.skipGranted ? 1 : 0) << c.name;
        // Granted skip asks the host for a frame rate of 0, and StopSkip brings back 30.
        EXPECT_EQ(host.frameRate, c.skipGranted ? 0 : 30) << c.name;
        EXPECT_EQ(Options().autoMode, c.autoGranted ? 1 : 0) << c.name;
        EXPECT_EQ(host.barAuto, c.autoGranted ? 1 : 0) << c.name;
        // The next case expects the bar and the frame rate in their normal state, even when it
        // grants nothing.
        play.StopSkip();
        play.StopAuto();
        EXPECT_EQ(host.frameRate, 30);
    }
}

TEST_F(ScenePlayTest, AClickCompletesTheTextAndASecondOneMovesOn) {
    Begin("one<KW>two<KW>");
    Frame();
    EXPECT_EQ(play.advance.keyWait, 1);
    // Text() gives what the window holds, not what has been revealed, so the whole word is there
    // after the first frame.
    EXPECT_EQ(Text(), "one");
    Frame();  // nothing happens without a click
    EXPECT_EQ(Text(), "one");

    // With the text still appearing, the click goes into completing it and the key wait stays. The
    // next click finds the text whole and releases the wait; nothing clears the window, so "two"
    // is added behind "one".
    Click();
    Frame();
    EXPECT_TRUE(play.windows.IsRevealed());
    EXPECT_EQ(play.advance.keyWait, 1);
    EXPECT_EQ(play.advance.clickState, CSceneAdvance::kNoClick);  // reduced at the end

    Click();
    Frame();
    EXPECT_EQ(Text(), "onetwo");
    EXPECT_EQ(play.advance.keyWait, 1);

    // A button held down reads 3, then 1 once a frame has seen it.
    play.advance.clickState = CSceneAdvance::kPressed;
    Frame();
    EXPECT_EQ(play.advance.clickState, CSceneAdvance::kHeld);
}

TEST_F(ScenePlayTest, ATimedWaitHoldsTheScriptUntilItsTimeIsOverExceptInSkipMode) {
    Begin("<TW 100><Inc x><TW 5000><Inc x>");
    // The updates of the five frames come 0, 33, 66, 99 and 132 ms after the wait began. At 99 ms
    // it still holds; at 132 ms it is over, and the same update runs the Inc and enters the second
    // wait.
    Frame();
    EXPECT_EQ(Value("x"), 0);
    Frame();
    Frame();
    EXPECT_EQ(Value("x"), 0);
    Frame();
    Frame();
    EXPECT_EQ(Value("x"), 1);

    // Skip mode cancels the wait and releases a key wait at once.
    Options().skipMode = 1;
    // One frame is enough here: the 5000 ms wait is dropped and the Inc behind it runs in the same
    // update.
    Frame();
    EXPECT_EQ(Value("x"), 2);
}

TEST_F(ScenePlayTest, AutoModeMovesOnAfterItsWait) {
    Begin("one<KW>two<KW>");
    Options().autoSpeed = 10;     // 500 ms
    Options().messageSpeed = 10;  // the text shows whole at once
    Frame();
    ASSERT_EQ(play.advance.keyWait, 1);
    // The start of the play hid the bar, and a hidden bar refuses auto mode.
    host.barVisible = true;
    ASSERT_EQ(play.SetAutoMode(1), 1);
    for (int i = 0; i < 15; ++i)
        Frame();  // 495 ms
    EXPECT_EQ(Text(), "one");
    // These two updates come 495 and 528 ms after auto mode went on, so the second is the first
    // one past 500 ms.
    Frame();
    Frame();
    EXPECT_EQ(Text(), "onetwo");
}

TEST_F(ScenePlayTest, AutoModeWaitsUntilTheWholeTextIsRevealed) {
    Begin("one<KW>two<KW>");
    Options().autoSpeed = 10;    // 500 ms
    Options().messageSpeed = 0;  // a glyph every 8 frames: "one" takes 24
    host.barVisible = true;
    Frame();
    ASSERT_EQ(play.SetAutoMode(1), 1);
    // With the frame before auto mode this makes 23 of the 24 frames the text needs.
    for (int i = 0; i < 22; ++i)
        Frame();  // 726 ms, longer than the auto wait, but the reveal has not ended
    EXPECT_EQ(Text(), "one");
    EXPECT_FALSE(play.windows.IsRevealed());
    // The last of these 16 updates comes 495 ms after the first, just short of the 500 ms wait;
    // the frames that follow pass it.
    for (int i = 0; i < 16; ++i)
        Frame();  // the last glyph started in the first of these, and the wait counts from there
    EXPECT_EQ(Text(), "one");
    EXPECT_TRUE(play.windows.IsRevealed());
    for (int i = 0; i < 2; ++i)
        Frame();
    EXPECT_EQ(Text(), "onetwo");
}

TEST_F(ScenePlayTest, TheTitleReturnQuestionIsAnsweredOnceTheDialogCloses) {
    Begin("line<KW>");
    // The flag outlives the frames in which the dialog is still shown. Once it has closed, the
    // next update takes the answer and clears the flag, and the title return follows on answer 1
    // but not on 3.
    play.advance.titleReturnPending = 1;
    host.dialogShown = true;
    play.Update();
    EXPECT_EQ(play.advance.titleReturnPending, 1);

    host.dialogShown = false;
    host.dialogAnswer = 3;
    play.Update();
    EXPECT_EQ(play.advance.titleReturnPending, 0);
    EXPECT_EQ(host.titleReturns, 0);

    play.advance.titleReturnPending = 1;
    host.dialogAnswer = 1;
    play.Update();
    EXPECT_EQ(host.titleReturns, 1);
    // The count goes up by way of the host: its ReturnToTitle calls the play's EndPlay, which
    // reports back through OnPlayEnded.
    EXPECT_EQ(host.playsEnded, 1);
}

TEST_F(ScenePlayTest, TheQuickSaveIsTakenOnlyInANormalPlay) {
    Begin("<Inc x>");
    host.dialogAnswer = 1;
    // The answer is 1 in all three modes and the pending flag is cleared in all three, so the
    // single saved name below comes from the normal play.
    for (int mode : {CSceneExtras::kNormalPlay, CSceneExtras::kSceneReplay, CSceneExtras::kDemo}) {
        play.SetExtrasMode(mode);
        play.advance.quickSavePending = 1;
        play.Update();
        EXPECT_EQ(play.advance.quickSavePending, 0);
    }
    EXPECT_EQ(host.saved, std::vector<std::string>{"saveq.sav"});
}

// A quick save taken while a picked row blinks or a countdown runs would resume past the choice.
TEST_F(ScenePlayTest, TheQuickSaveQuestionIsRefusedWhileAChoiceIsHeld) {
    Begin("<Inc x>");
    play.choices.selecting = 1;
    EXPECT_EQ(play.AskQuickSave(), 0);
    play.choices.selecting = 0;
    play.choices.countdown.active = 1;
    EXPECT_EQ(play.AskQuickSave(), 0);
    play.choices.countdown.active = 0;
    play.SetExtrasMode(CSceneExtras::kDemo);
    EXPECT_EQ(play.AskQuickSave(), 0);
    play.SetExtrasMode(CSceneExtras::kNormalPlay);
    // A refusal leaves no trace: no question was opened and no flag waits for an answer that would
    // not come.
    EXPECT_TRUE(host.questions.empty());
    EXPECT_EQ(play.advance.quickSavePending, 0);

    EXPECT_EQ(play.AskQuickSave(), 1);
    EXPECT_EQ(host.questions, std::vector<int>{7});
    EXPECT_EQ(play.advance.quickSavePending, 1);
}

TEST_F(ScenePlayTest, ChoicesAndMoviesHoldTheScript) {
    Begin("<Inc x>");
    play.choices.listActive = 1;
    for (int record : {0, 1, 3})
        play.choices.records[record].active = 1;
    struct Step {
        int arrow, cursor;
    };
    // Down from nothing marked starts at the top; up and down skip inactive rows and wrap.
    const Step steps[] = {{4, 0}, {4, 1}, {4, 3}, {4, 0}, {3, 3}, {3, 1}, {1, 1}};
    for (const Step& s : steps) {
        play.advance.arrowKey = s.arrow;
        play.Update();
        EXPECT_EQ(play.choices.cursor, s.cursor) << s.arrow;
        EXPECT_EQ(play.advance.arrowKey, 0);
    }
    play.choices.cursor = -1;
    play.advance.arrowKey = 3;  // up from nothing marked wraps to the last active row
    play.Update();
    EXPECT_EQ(play.choices.cursor, 3);
    EXPECT_EQ(Value("x"), 0);

    // The click takes the row under the cursor: the list closes, row 3 is recorded, and the
    // selecting state goes on holding the script.
    Click();
    play.Update();
    EXPECT_EQ(play.choices.listActive, 0);
    EXPECT_EQ(play.choices.selecting, 1);
    EXPECT_EQ(play.choices.chosenRow, 3);
    // While the pick blinks the click is kept for the frame that ends it.
    Click();
    play.Update();
    EXPECT_EQ(play.advance.clickState, CSceneAdvance::kAdvance);
    EXPECT_EQ(Value("x"), 0);
    // Ends the blink by hand, so that the movie is the one thing left holding the script.
    play.choices.selecting = 0;

    play.advance.movieActive = 1;
    play.Update();
    EXPECT_EQ(Value("x"), 0);
    // Unlike the blink, the movie does not keep the click for later.
    EXPECT_EQ(play.advance.clickState, CSceneAdvance::kNoClick);
    host.movieFinished = true;
    // This update notices the end and clears movieActive; by the end of the following one the
    // script must have moved on.
    play.Update();
    EXPECT_EQ(play.advance.movieActive, 0);
    play.Update();
    EXPECT_EQ(Value("x"), 1);

    // A looping movie holds nothing.
    play.BeginPlay({}, {});
    play.advance.movieActive = 1;
    play.movie.loop = 1;
    host.movieFinished = false;
    play.Update();
    EXPECT_EQ(Value("x"), 1);
}

TEST_F(ScenePlayTest, ExtrasModesSetTheSceneVariables) {
    struct Case {
        int mode;
        int sceneMode, page, no;
    };
    // SetMode gets 2 and 7 below. Mode 2 stores them one higher, as page 3 and number 8; modes 0,
    // 1 and 3 to 5 set both to 0; mode 6 leaves the 7s from before. g_scene_mode is 0 for modes 0
    // and 1 and 1 for the rest.
    const Case cases[] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 1, 3, 8}, {3, 1, 0, 0},
                          {4, 1, 0, 0}, {5, 1, 0, 0}, {6, 1, 7, 7}};
    for (const Case& c : cases) {
        variables.SetValue("g_scene_mode", 1);
        variables.SetValue("g_scene_page", 7);
        variables.SetValue("g_scene_no", 7);
        play.extras.SetMode(c.mode, variables, 2, 7);
        EXPECT_EQ(play.GetExtrasMode(), c.mode);
        EXPECT_EQ(Value("g_scene_mode"), c.sceneMode) << c.mode;
        EXPECT_EQ(Value("g_scene_page"), c.page) << c.mode;
        EXPECT_EQ(Value("g_scene_no"), c.no) << c.mode;
    }
}

TEST_F(ScenePlayTest, TheSaveScreenOpensOnlyInANormalRunningPlay) {
    Begin("<SaveRun><Inc x>");
    Frame();
    EXPECT_EQ(host.screens, std::vector<SceneScreen>{SceneScreen::kSave});
    EXPECT_EQ(play.advance.saveRunPending, 1);
    EXPECT_EQ(Value("x"), 0);  // SaveRun stops the step

    // Each condition is put back before the next is set, so every refusal has a single cause: the
    // replay mode, the stopped scene, then the running movie.
    play.SetExtrasMode(CSceneExtras::kSceneReplay);
    EXPECT_EQ(play.OpenSave(), 0);
    play.SetExtrasMode(CSceneExtras::kNormalPlay);
    host.running = false;
    EXPECT_EQ(play.OpenSave(), 0);
    host.running = true;
    play.advance.movieActive = 1;
    EXPECT_EQ(play.OpenSave(), 0);
    EXPECT_EQ(host.screens.size(), 1u);
}

TEST_F(ScenePlayTest, TheSpecialPlayStartsAtTheTopOfItsFileAndEndsByRestoringTheGame) {
    AddScript("special.txt", "intro[top]<TitleReturn>");
    Begin("<Inc x>");
    host.loadAnswer = 1;
    play.EnterSpecial("special.txt");
    EXPECT_EQ(host.saved, std::vector<std::string>{"special.sav"});
    EXPECT_EQ(play.GetExtrasMode(), CSceneExtras::kSpecialPlay);
    EXPECT_EQ(play.script.FileName(), "special.txt");
    // "intro" and "[top]" are five bytes each, so the play starts right behind the label and the
    // intro is not shown.
    EXPECT_EQ(play.script.Position(), 10);
    // TitleReturn in a special play goes back to the game it left: it loads special.sav and
    // redraws, and the title is not opened.
    Frame();
    EXPECT_EQ(play.GetExtrasMode(), CSceneExtras::kNormalPlay);
    EXPECT_EQ(host.loaded, std::vector<std::string>{"special.sav"});
    EXPECT_EQ(host.redraws, 1);
    EXPECT_EQ(host.titleReturns, 0);
}

// The special play's end loads the play it left: without that save there is no play to go back
// to, so it does not start, and a save that cannot be loaded ends at the title.
TEST_F(ScenePlayTest, TheSpecialPlayNeedsItsSaveToStartAndToReturn) {
    AddScript("special.txt", "intro[top]<TitleReturn>");
    Begin("<Inc x>");
    // The save fails, so the mode and the running script stay as they were.
    host.saveAnswer = 0;
    play.EnterSpecial("special.txt");
    EXPECT_EQ(play.GetExtrasMode(), CSceneExtras::kNormalPlay);
    EXPECT_EQ(play.script.FileName(), "main.txt");

    host.saveAnswer = 1;
    host.loadAnswer = 0;
    play.EnterSpecial("special.txt");
    // The save was written but its load answers 0, so the return ends at the title and nothing is
    // redrawn.
    Frame();
    EXPECT_EQ(host.loaded, std::vector<std::string>{"special.sav"});
    EXPECT_EQ(host.titleReturns, 1);
    EXPECT_EQ(host.redraws, 0);
}

TEST_F(ScenePlayTest, TheEndOfPlayWritesTheReadFlags) {
    Begin("line<KW>");
    Frame();
    play.EndPlay();
    EXPECT_TRUE(std::filesystem::exists(Base() / "sys" / "kidoku.dat"));
    EXPECT_EQ(host.playsEnded, 1);
    // Ending the play also releases the slots and leaves the script at its end, so a further
    // update has nothing to run.
    EXPECT_EQ(play.slots.Count(), 0);
    EXPECT_TRUE(play.script.AtEnd());
}

// A global lives in the settings file: every new play takes it from there, the rest from the
// variable table.
class NewPlayGlobalsTest : public testing::Test, public PlayFixture {
protected:
    // The extra row goes in through the constructor because PlayFixture loads the table there.
    NewPlayGlobalsTest()
        : PlayFixture(std::string(scene_test::kVariables) + "INT,G_ending,0,0,3\r\n") {}
};

TEST_F(NewPlayGlobalsTest, ANewPlayTakesTheGlobalsFromTheSettingsFile) {
    AddScript("main.txt", "<Inc x>");
    BuildReadFlags();
    variables.SetValue("G_ending", 2);
    play.GetSystemData().SetCgSeen(11);
    // Written to the folder the play was given as its base, so BeginPlay finds the file. x changes
    // after this and is no global, so it returns to the table's 0, while G_ending comes back as 2
    // although the table declares 0.
    ASSERT_EQ(play.GetSystemData().WriteSystemData(Base(), "option.dat", {}), 1);
    variables.SetValue("x", 5);
    play.GetSystemData().ResetOptions();

    play.BeginPlay({}, {});
    EXPECT_EQ(Value("G_ending"), 2);
    EXPECT_EQ(Value("x"), 0);
    EXPECT_EQ(play.GetSystemData().IsCgSeen(11), 1);
}

}  // namespace
