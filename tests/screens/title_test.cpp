/*
 * Checks the title screen from its intro through the menu to the load screen and a new game,
 * together with the timed wait the intro is built on and the check of save files. The fixture
 * prepares a folder with a button layout and variables; a test adds music or a movie to it first,
 * then Play writes it and runs the test as the game's main loop. Time is the backend's virtual
 * clock, so long intros are stepped through frame by frame. The variable g_first decides whether a
 * click may skip the intro, and most menu tests set it to 1 and restart the title.
 */
#include "screens/title.h"
#include "screens/save_load.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/direct_draw_manager.h"
#include "engine/task_manager.h"
#include "engine/timer_resolution.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "game/variable_list.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "presentation/movie_player.h"
#include "presentation/transitions.h"
#include "scene/game_main.h"
#include "screens/time_wait.h"
#include "screens/yes_no_dialog.h"
#include "tests/game/game_folder.h"
#include "tests/screens/dialog_answer.h"
#include "tests/screens/screen_game.h"
#include "tests/support/build_folder.h"
#include "tools/demo_sounds/sound_encoders.h"
#include "tools/demo_sounds/synth.h"

namespace {

using game_testing::GameFolder;

using TitleGame = screens_testing::ScreenGame;

// Stands for the owner of a wait: remembers when it was called back.
class Waiter : public CScreenTask {
public:
    // The time is taken inside the callback, so a test measures when the wait ended and not when
    // its own loop noticed.
    int OnDone() {
        doneAt = GetTime();
        ++calls;
        return 0;
    }
    uint32_t doneAt = 0;
    int calls = 0;
};

// Button 1 sits at (100, 600), 80 x 20, in the test folder's "system4.lib"; button 3 overlaps
// it and is only there when the prologue skip is open.
constexpr char kLayout[] =
    "9,rows\nname\n"
    "new,0,100,600,80,20,0,0,0,20,0,40,0,60\n"
    "load,0,100,630,80,20,0,0,0,20,0,40,0,60\n"
    "pskip,0,150,600,80,20,0,0,0,20,0,40,0,60\n";

// Each test gets a newly installed backend and its own folder. Changes to the folder count only
// before Play, which writes it.
class TitleTest : public testing::Test {
protected:
    TitleTest() : backend_(platform::headless::InstallHeadless()) {
        folder_.archives["system.arc"]["system4.lib"] = game_testing::LayoutTable(kLayout);
        // Each variable starts at 0 within a range of 0 to 1, so a game begins as if it had not
        // been run before and the prologue skip is closed.
        folder_.archives["dat.arc"]["variable.csv"] = game_testing::ToBytes(
            "kind,name,value,min,max\r\nINT,g_first,0,0,1\r\nINT,g_pskip,0,0,1\r\n"
            "INT,g_flow,0,0,1\r\nINT,g_gallery,0,0,1\r\nINT,g_memory,0,0,1\r\n"
            "INT,g_music,0,0,1\r\nINT,g_spbgm,0,0,1\r\n");
    }

    // Starts the title again, after the frame that takes it out of the run.
    void Restart(TitleGame& game, int skipIntro) {
        game.GetTitleScreen().Leave();
        game.StepFrame();
        game.GetTitleScreen().Start(skipIntro);
    }
    // The manager is reached through a global function and can outlast the test's game, so it is
    // initialised again after each test.
    ~TitleTest() override { GetDirectDrawManager().Init(0, 1); }

    // Runs `body` in a started game on the test folder.
    void Play(const std::function<void(TitleGame&)>& body) {
        folder_.Write();
        TitleGame game;
        // A failed ASSERT in `body` returns from the lambda alone, so the working directory below
        // is still restored.
        game.body = [&] { body(game); };
        const auto oldDir = std::filesystem::current_path();
        std::filesystem::current_path(folder_.game());
        RunGame(game);
        std::filesystem::current_path(oldDir);
    }

    // Title music of `ms` milliseconds.
    void GiveTitleMusic(uint32_t ms) {
        // Call it before Play. The length matters: 1500 ms runs out while a test watches, while
        // 20000 ms is meant to outlast one. Without this call the folder's archive has no title
        // music.
        const std::vector<uint8_t> ogg =
            demo_sounds::EncodeOgg(demo_sounds::Tone(44100, 2, 440, ms, 0.2), 0.3f);
        folder_.archives["snd.arc"]["insomnia.ogg"] = ogg;
    }

    // Runs frames until `done` holds or `limitMs` of virtual time passed; clicks every
    // `clickEveryFrames` frames when it is not 0. True when `done` held.
    bool RunUntil(TitleGame& game, const std::function<bool()>& done, uint32_t limitMs,
                  int clickEveryFrames = 0) {
        // The limit is in virtual milliseconds, unlike the frame limit of the screens' shared
        // helper. It relies on StepFrame moving the clock on.
        const uint32_t start = backend_.clock().NowMs();
        for (int frame = 1; backend_.clock().NowMs() - start < limitMs; ++frame) {
            if (done())
                return true;
            // Frames count from 1, so with 3 the first click is queued before the third step, the
            // next before the sixth.
            if (clickEveryFrames && frame % clickEveryFrames == 0)
                Click(0, 0);
            if (!game.StepFrame())
                return false;
        }
        // The last frame may have met the condition just as the time ran out, so it is checked
        // once more.
        return done();
    }

    void Click(int x, int y) {
        // Both messages wait in the queue until a frame is stepped. A click meant for a button
        // needs a mouse move before it, because the title acts on the hovered row.
        backend_.window().PushMouseButton(platform::WM_LBUTTONDOWN, x, y);
        backend_.window().PushMouseButton(platform::WM_LBUTTONUP, x, y);
    }

    static bool AtMenu(TitleGame& game) {
        // The state alone would not do: while another screen covers the title, the title is out of
        // the task list and takes no part in the run.
        return game.GetTitleScreen().m_state == CTitle::kMenuState &&
               game.GetTaskList().IsLinked(&game.GetTitleScreen());
    }

    platform::headless::HeadlessBackend& backend_;
    GameFolder folder_;
};

TEST_F(TitleTest, AWaitKeepsToTheStepsOfTheTransitionsAndEndsAtAClickOnlyWithInput) {
    Play([&](TitleGame& game) {
        // Takes the title out first, so that its own intro does not use the same wait object
        // during the measurements.
        game.GetTitleScreen().Leave();
        CTimeWait& wait = game.GetTimeWait();
        // The longer times follow (ms / 256) * 255 in whole numbers: 3000 / 256 gives 11, and 11 *
        // 255 = 2805, so such a wait ends early. A short one can run longer than asked, as 100
        // gives 128, and 0 still takes 1 ms.
        const struct {
            uint32_t ms, lasts;
        } cases[] = {{2000, 1785}, {3000, 2805}, {1000, 765}, {100, 128}, {0, 1}};
        for (const auto& c : cases) {
            Waiter waiter;
            const uint32_t start = GetTime();
            ASSERT_EQ(wait.Start<Waiter>(c.ms, &waiter, &Waiter::OnDone), 1);
            RunUntil(
                game, [&] { return waiter.calls > 0; }, 5000);
            ASSERT_EQ(waiter.calls, 1) << c.ms;
            // The end is seen at the first frame after the last step.
            EXPECT_GE(waiter.doneAt - start, c.lasts) << c.ms;
            // The end is noticed at a frame, so up to 40 ms of lateness is accepted.
            EXPECT_LT(waiter.doneAt - start, c.lasts + 40) << c.ms;
        }

        Waiter clicked;
        wait.Start<Waiter>(3000, &clicked, &Waiter::OnDone);
        game.StepFrame();
        Click(0, 0);
        game.StepFrame();
        game.StepFrame();
        EXPECT_EQ(clicked.calls, 1) << "a click ends the wait";

        Waiter deaf;
        // Input is a setting of the shared wait object and not of one wait, so it is switched off
        // before the start and back on at the end. A click is queued every second frame, yet the
        // 1000 ms wait must last its 765 ms.
        wait.SetInputEnabled(0);
        const uint32_t start = GetTime();
        wait.Start<Waiter>(1000, &deaf, &Waiter::OnDone);
        RunUntil(
            game, [&] { return deaf.calls > 0; }, 3000, 2);
        EXPECT_GE(deaf.doneAt - start, 765u) << "without input the wait runs its time";
        wait.SetInputEnabled(1);
    });
}

TEST_F(TitleTest, TheFirstIntroRunsWholeAndALaterOneJumpsToTheMenuOnAClick) {
    Play([&](TitleGame& game) {
        CTitle& title = game.GetTitleScreen();
        EXPECT_EQ(game.GetVariables().GetValue("g_first"), 0);
        // The six times add up to 10200 ms, the bound tested below. State 8 is the first one after
        // them, reached in spite of a click every third frame.
        const uint32_t start = GetTime();
        // The logo, the warnings and the voice, each on the 256-step rule:
        // 255 + 1785 + 1785 + 2805 + 2805 + 765 ms, not shortened by the clicks.
        ASSERT_TRUE(RunUntil(
            game, [&] { return title.m_state >= 8; }, 40000, 3));
        EXPECT_GE(GetTime() - start, 10200u) << "no click shortens the first intro";
        // The intro itself sets the variable once it has run, which is what allows the second
        // start below to be cut short.
        EXPECT_EQ(game.GetVariables().GetValue("g_first"), 1);
        EXPECT_EQ(game.GetUpdateCross().GetInputEnabled(), 1) << "the fades take clicks again";
        // From here a click only ends the running fade: the menu is built button by button.
        ASSERT_TRUE(RunUntil(
            game, [&] { return AtMenu(game); }, 40000, 3));

        // The same start with a skipIntro of 0, but now with g_first at 1: a click every fifth
        // frame brings the menu in under 1500 ms where the first intro took over 10 seconds.
        Restart(game, 0);
        const uint32_t again = GetTime();
        ASSERT_TRUE(RunUntil(
            game, [&] { return AtMenu(game); }, 40000, 5));
        EXPECT_LT(GetTime() - again, 1500u) << "a click jumps to the menu";
    });
}

TEST_F(TitleTest, TheLogoMovieOpensTheIntroAndAClickSkipsOnlyTheMovieAtTheFirstStart) {
    // The movie comes from the built demo game, so the test is skipped and does not fail where
    // that has not been built.
    if (!folder_.UseBuiltDemo())
        GTEST_SKIP() << "the demo game is not built";
    const std::filesystem::path built = test_support::BinaryDir() / "demo";
    // The movie setting and the copied files must be in place before Play, because the game starts
    // inside it and the title begins with the movie.
    folder_.movieIni = "mpg";
    std::filesystem::copy(built / "movie", folder_.game() / "movie",
                          std::filesystem::copy_options::recursive);
    Play([&](TitleGame& game) {
        CTitle& title = game.GetTitleScreen();
        CMovieDxShow& movie = game.GetMovie();
        game.StepFrame();
        game.StepFrame();
        ASSERT_EQ(title.m_state, 3) << "the title waits for its movie";
        EXPECT_EQ(movie.m_finished, 0);
        EXPECT_EQ(movie.GetPath().filename().string(), "varko_m.mpg");
        // Five more frames without input show that state 3 is held by the movie and is not just a
        // step passing by.
        for (int frame = 0; frame < 5; ++frame)
            game.StepFrame();
        EXPECT_EQ(title.m_state, 3) << "as long as it plays";
        Click(0, 0);
        game.StepFrame();
        game.StepFrame();
        // g_first is still 0 here, so the click ends the movie but the title goes on to state 4,
        // the next step of the intro.
        EXPECT_EQ(movie.m_skipped, 1);
        EXPECT_EQ(title.m_state, 4) << "the first warning fades in, not the menu";
    });
}

TEST_F(TitleTest, AnAnswerToTheDialogDuringTheIntroDoesNotSkipIt) {
    Play([&](TitleGame& game) {
        // Without this a click could not skip the intro at all, and the test would pass without
        // showing anything.
        game.GetVariables().SetValue("g_first", 1);
        CTitle& title = game.GetTitleScreen();
        Restart(game, 0);
        // The question comes during the logo's wait, whose receiver sees each click first.
        ASSERT_TRUE(RunUntil(
            game, [&] { return title.m_state == 3; }, 2000));
        game.RequestQuit(1);
        ASSERT_EQ(game.GetYesNo().m_shown, 1);
        // The mouse answers: a click on "no", which every receiver below sees too.
        ASSERT_TRUE(screens_testing::RunUntilTheDialogAnswers(game));
        // The move comes first and gets a frame of its own, so that the dialog has the mouse over
        // "no" when the click arrives.
        backend_.window().PushMouseMove(580, 390);
        game.StepFrame();
        Click(580, 390);
        for (int frame = 0; frame < 10 && game.GetYesNo().m_shown; ++frame)
            ASSERT_TRUE(game.StepFrame());
        ASSERT_EQ(game.GetYesNo().m_answer, CYesNoManager::kNo);
        for (int frame = 0; frame < 10; ++frame)
            ASSERT_TRUE(game.StepFrame()) << "no is no quit";
        // A state below kMenuBuildState means the title is still in its intro: neither the click
        // nor the answer sent it to the menu.
        EXPECT_LT(title.m_state, CTitle::kMenuBuildState) << "the intro goes on";
    });
}

TEST_F(TitleTest, TheEndOfTheTitleMusicPlaysTheIntroAgainButAMissingOneDoesNot) {
    // Long enough for the menu to be reached, and short enough to end within the 5000 ms given to
    // the second wait.
    GiveTitleMusic(1500);
    Play([&](TitleGame& game) {
        game.GetVariables().SetValue("g_first", 1);
        CTitle& title = game.GetTitleScreen();
        Restart(game, 1);
        ASSERT_TRUE(RunUntil(
            game, [&] { return AtMenu(game); }, 2000));
        EXPECT_TRUE(game.GetScene().IsSystemSoundPlaying(CTitle::kMusicChannel));
        // The state falling back below the menu's build is the sign that the intro has begun
        // again.
        ASSERT_TRUE(RunUntil(
            game, [&] { return title.m_state < CTitle::kMenuBuildState; }, 5000))
            << "the music ended and the intro starts again";
    });
}

TEST_F(TitleTest, BackFromTheLoadScreenWithoutASaveTheMenuComesBackWithoutItsBuild) {
    // The music outlasts the test, so its end cannot restart the intro and blur the result.
    GiveTitleMusic(20000);
    Play([&](TitleGame& game) {
        game.GetVariables().SetValue("g_first", 1);
        CTitle& title = game.GetTitleScreen();
        Restart(game, 1);
        ASSERT_TRUE(RunUntil(
            game, [&] { return AtMenu(game); }, 2000));
        // What the load screen's end leaves: the title back in its run, asked for no save.
        title.m_state = CTitle::kBackFromLoadState;
        bool built = false;
        ASSERT_TRUE(RunUntil(
            game,
            [&] {
                // States 9 to 17 are the steps of the build. They are looked at on every check,
                // because a short pass through them would not show once the menu is back.
                built = built || (title.m_state > 8 && title.m_state < 18);
                return AtMenu(game);
            },
            1000));
        EXPECT_FALSE(built) << "no button-by-button build";
        EXPECT_TRUE(game.GetScene().IsSystemSoundPlaying(CTitle::kMusicChannel));
    });
}

TEST_F(TitleTest, WithoutTitleMusicTheMenuStays) {
    Play([&](TitleGame& game) {
        game.GetVariables().SetValue("g_first", 1);
        Restart(game, 1);
        ASSERT_TRUE(RunUntil(
            game, [&] { return AtMenu(game); }, 2000));
        // Here the wait is expected to fail: the title must still be at its menu after 10000 ms of
        // virtual time.
        EXPECT_FALSE(RunUntil(
            game, [&] { return !AtMenu(game); }, 10000))
            << "a music that never played has not ended";
    });
}

TEST_F(TitleTest, OnlyAvailableButtonsAreHoveredAndTheHigherOfTwoOverlappingOnesWins) {
    Play([&](TitleGame& game) {
        game.GetVariables().SetValue("g_first", 1);
        CTitle& title = game.GetTitleScreen();
        Restart(game, 1);
        ASSERT_TRUE(RunUntil(
            game, [&] { return AtMenu(game); }, 2000));
        // Queues the move and steps two frames, so that the hover read back belongs to the new
        // position. The result is a row number of the layout, or 0 for none.
        const auto hoverAt = [&](int x, int y) {
            backend_.window().PushMouseMove(x, y);
            game.StepFrame();
            game.StepFrame();
            return title.m_hover;
        };
        // x 160 lies in both buttons: the first spans 100 to 180 and the prologue skip starts at
        // 150. With g_pskip at 0 the higher row is passed over and the lower one is found.
        EXPECT_EQ(hoverAt(160, 610), CTitle::kNewGame) << "the prologue skip is closed";
        EXPECT_FALSE(title.IsAvailable(CTitle::kPrologueSkip));
        game.GetVariables().SetValue("g_pskip", 1);
        // One pixel further on, so that the mouse really moves after the variable changed and the
        // hover is worked out anew.
        EXPECT_EQ(hoverAt(161, 610), CTitle::kPrologueSkip) << "the higher row wins";
        EXPECT_EQ(hoverAt(120, 610), CTitle::kNewGame);
        EXPECT_EQ(hoverAt(120, 640), CTitle::kLoad);
        EXPECT_EQ(hoverAt(0, 0), 0) << "missing rows are never hit";

        // A click under the dialog is the dialog's: the title acts on none.
        hoverAt(120, 610);
        ASSERT_EQ(game.GetYesNo().Open(0), 1);
        Click(120, 610);
        game.StepFrame();
        EXPECT_EQ(title.m_clicked, 0);
        EXPECT_TRUE(AtMenu(game));
        ASSERT_TRUE(screens_testing::AnswerTheDialog(game, backend_, CYesNoManager::kNo));

        // Load opens its screen over the title; left without a choice, the menu is back.
        hoverAt(120, 640);
        Click(120, 640);
        ASSERT_TRUE(RunUntil(
            game, [&] { return game.GetSaveLoad().IsOpen(); }, 1000));
        // The load screen replaces the title in the run and does not run beside it, which is why
        // the menu has to be waited for again afterwards.
        EXPECT_FALSE(game.GetTaskList().IsLinked(&title));
        backend_.window().PushMouseButton(platform::WM_RBUTTONDOWN, 500, 400);
        // The load screen closes on the release of the right button, so both messages are needed
        // to leave it as a player would.
        backend_.window().PushMouseButton(platform::WM_RBUTTONUP, 500, 400);
        ASSERT_TRUE(RunUntil(
            game, [&] { return AtMenu(game); }, 3000));
        EXPECT_FALSE(game.GetSaveLoad().IsOpen());

        // New game starts the story.
        hoverAt(120, 610);
        Click(120, 610);
        ASSERT_TRUE(RunUntil(
            game, [&] { return game.GetTaskList().IsLinked(&game.GetScene()); }, 3000));
        EXPECT_FALSE(game.GetTaskList().IsLinked(&title));
    });
}

TEST_F(TitleTest, ASaveIsCheckedWholeBeforeThePlayFromItStarts) {
    Play([&](TitleGame& game) {
        game.GetTitleScreen().Leave();
        game.GetScene().StartPlay("main.txt", {});
        // The save is written from a running play, so the scene must be in the task list before
        // SaveGame is called.
        ASSERT_TRUE(RunUntil(
            game, [&] { return game.GetTaskList().IsLinked(&game.GetScene()); }, 3000));
        ASSERT_EQ(game.GetScene().SaveGame("save002.sav"), 1);
        EXPECT_EQ(game.GetScene().CanLoadGame("save002.sav"), 1);
        std::filesystem::create_directories(folder_.game() / "save");
        // The file exists under a valid name but holds just a few letters, so a check for
        // existence alone would accept it.
        platform::testing::WriteText(folder_.game() / "save" / "save001.sav", "short");
        EXPECT_EQ(game.GetScene().CanLoadGame("save001.sav"), 0);
        EXPECT_EQ(game.GetScene().CanLoadGame("absent.sav"), 0);
        EXPECT_EQ(game.GetScene().CanLoadGame("../save001.sav"), 0);
    });
}

}  // namespace
