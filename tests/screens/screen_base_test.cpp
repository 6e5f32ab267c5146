/*
 * Checks the layout tables that place a screen's buttons, and then the behaviour the screens share
 * through their base class. The layout tests feed text straight to the parser and the hover and
 * look functions; one loads a table from an archive inside a running game. The screen tests run as
 * the main loop of a headless game: they queue mouse messages, step frames and read the screen's
 * fields afterwards. The yes/no dialog is the state they share, because its being up changes what
 * a mouse button does to the screen under it.
 */
#include "screens/screen_base.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "scene/game_main.h"
#include "screens/title.h"
#include "screens/yes_no_dialog.h"
#include "tests/game/game_folder.h"
#include "tests/screens/dialog_answer.h"
#include "tests/screens/screen_game.h"

namespace {

using game_testing::GameFolder;

// The first two lines are no rows: the data starts at the third line and goes to row 1. The 9 does
// not set the number of rows, since four data lines give a result of 4.
constexpr char kHeader[] = "9,rows\r\nname,sheet,x,y,w,h,nx,ny,hx,hy,px,py,dx,dy\r\n";

TEST(LayoutRows, LinesBecomeRowsUpToTheLimitAndMissingOnesStayZero) {
    const std::string text = std::string(kHeader) +
                             "start,2,10,20,30,40,1,2,3,4,5,6,7,8\r\n"
                             "load,0,abc,,50,60\r\n"
                             "one,0,1,1,1,1\r\n"
                             "beyond,0,9,9,9,9\r\n";
    // Four entries hold three data lines, because row 0 is kept free. "start", "load" and "one" go
    // to rows 1 to 3, and "beyond" has no place left.
    std::array<LayoutRow, 4> rows;
    rows[0].sheet = 77;  // row 0 is always zero, whatever it held
    EXPECT_EQ(ParseLayoutRows(text, rows, LayoutForm::kButtons), 3) << "the fourth line is cut";
    EXPECT_EQ(rows[0].sheet, 0);
    const LayoutRow& start = rows[1];
    EXPECT_EQ(start.sheet, 2);
    // The four looks share one position and size and differ in their source, taken from the last
    // eight fields in pairs. Look 0 gets (1, 2), look 1 (3, 4), look 2 (5, 6) and look 3 (7, 8).
    for (int look = 0; look < 4; ++look) {
        const LayoutLook& l = start.looks[static_cast<size_t>(look)];
        EXPECT_EQ(l.x, 10);
        EXPECT_EQ(l.y, 20);
        EXPECT_EQ(l.w, 30);
        EXPECT_EQ(l.h, 40);
        EXPECT_EQ(l.srcX, 1 + 2 * look);
        EXPECT_EQ(l.srcY, 2 + 2 * look);
    }
    EXPECT_EQ(rows[2].looks[kLookNormal].x, 0) << "non-numeric is 0";
    EXPECT_EQ(rows[2].looks[kLookNormal].w, 50);
    EXPECT_EQ(rows[2].looks[kLookHover].srcX, 0) << "missing fields are 0";

    std::array<LayoutRow, 10> many;
    EXPECT_EQ(ParseLayoutRows(text, many, LayoutForm::kButtons), 4);
    EXPECT_EQ(many[5].looks[kLookNormal].w, 0);
    // `many` still holds the rows of the parse before, so this also shows that old contents are
    // cleared: row 1 had a width of 30 and must drop to 0.
    EXPECT_EQ(ParseLayoutRows("", many, LayoutForm::kButtons), 0);
    EXPECT_EQ(many[1].looks[kLookNormal].w, 0) << "an unreadable file leaves the table zero";
}

TEST(LayoutRows, TheFrameFormGivesOnlyTheNormalLookASource) {
    const std::string text = std::string(kHeader) + "slot,5,10,20,30,40,7,8,99,99\r\n";
    std::array<LayoutRow, 2> rows;
    ParseLayoutRows(text, rows, LayoutForm::kFrames);
    // The line gives 5 in its sheet column, but the frame form leaves the sheet at 0. The two 99s,
    // which the button form would read as the hover source, are dropped too, while position and
    // size still reach the other looks.
    EXPECT_EQ(rows[1].sheet, 0);
    EXPECT_EQ(rows[1].looks[kLookNormal].srcX, 7);
    EXPECT_EQ(rows[1].looks[kLookNormal].srcY, 8);
    for (int look : {kLookHover, kLookPressed, kLookDisabled}) {
        EXPECT_EQ(rows[1].looks[static_cast<size_t>(look)].srcX, 0);
        EXPECT_EQ(rows[1].looks[static_cast<size_t>(look)].w, 30);
    }
}

TEST(LayoutRows, TheHighestRowUnderTheMouseWinsAndMissingRowsAreNeverHit) {
    std::array<LayoutRow, 5> rows;
    // Gives the same rectangle to every look of a row, so the result does not depend on which look
    // the hover test reads.
    const auto place = [&](int row, int x, int y, int w, int h) {
        for (LayoutLook& look : rows[static_cast<size_t>(row)].looks)
            look = {0, 0, x, y, w, h};
    };
    place(1, 100, 100, 200, 50);
    place(2, 150, 120, 200, 50);  // overlaps row 1
    place(4, 0, 0, 0, 0);         // missing
    // The far edges count as inside. Row 1 starts at y 100 and is 50 high, so (110, 150) still
    // hits it; row 2 ends at x 350, so 351 misses. With such edges the empty row 4 would contain
    // (0, 0), so it has to be passed over for its missing size.
    const struct {
        int x, y, hover;
    } cases[] = {
        {120, 110, 1}, {160, 130, 2}, {349, 169, 2}, {299, 149, 2},
        {300, 150, 2}, {110, 150, 1}, {351, 130, 0}, {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HoverRowOf(rows, 1, 4, c.x, c.y), c.hover) << c.x << "," << c.y;
    // Row 2 also covers (160, 130) and would win if it were in the range.
    EXPECT_EQ(HoverRowOf(rows, 1, 1, 160, 130), 1) << "only the rows asked for are tested";
    EXPECT_EQ(HoverRowOf(rows, 1, 99, 160, 130), 2) << "the table's end bounds the test";
}

TEST(LayoutRows, TheLookFollowsAvailabilityHoverAndTheHeldButton) {
    // The arguments are available, hovered and held, in that order. An unavailable button is
    // disabled whatever the mouse does, and a held button changes the look of a hovered row alone.
    EXPECT_EQ(LookOf(false, true, true), kLookDisabled);
    EXPECT_EQ(LookOf(true, false, true), kLookNormal);
    EXPECT_EQ(LookOf(true, true, true), kLookPressed);
    EXPECT_EQ(LookOf(true, true, false), kLookHover);
}

using TestGame = screens_testing::ScreenGame;

TEST(LayoutRows, ATableIsReadUnscrambledFromTheSystemArchive) {
    platform::headless::InstallHeadless();
    GameFolder folder;
    folder.archives["system.arc"]["system4.lib"] =
        game_testing::LayoutTable("9,rows\nname\nnew,0,40,50,60,70\n");
    // The archives are put on disk here, so whatever a test adds to the folder must be added
    // before this call.
    folder.Write();
    TestGame game;
    game.body = [&] {
        LayoutTable<9> table;
        EXPECT_EQ(table.Load("system4.lib"), 1);
        EXPECT_EQ(table[1].looks[kLookNormal].x, 40);
        // The far corner of the row: 40 + 60 = 100 and 50 + 70 = 120, which still counts as a hit.
        EXPECT_EQ(table.HoverRow(1, 9, 100, 120), 1);
        // The failed load reuses the filled table, so the width of 0 below shows that the old row
        // was wiped and not kept.
        EXPECT_EQ(table.Load("absent.lib"), 0);
        EXPECT_EQ(table[1].looks[kLookNormal].w, 0);
    };
    // The game runs with its own folder as the working directory, which belongs to the whole
    // process and must be put back for the tests that follow. A failed ASSERT in the body leaves
    // just the lambda, so the restore is still reached.
    const auto oldDir = std::filesystem::current_path();
    std::filesystem::current_path(folder.game());
    RunGame(game);
    std::filesystem::current_path(oldDir);
}

}  // namespace

// A screen of the shape every screen has, opened by the test's owner.
class TestScreen : public CScreenBase {};

// Counts its calls back, so that a second call would show as 2 and not pass unnoticed.
class Owner : public CScreenTask {
public:
    int OnDone() { return ++done; }
    int done = 0;
};

TEST(ScreenBase, OpensOnceTakesClicksUnlessTheDialogIsUpAndFadesOutOfTheRun) {
    auto& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    folder.Write();
    TestGame game;
    game.body = [&] {
        TestScreen screen;
        Owner owner;
        ASSERT_EQ(screen.OpenWith(&owner, &Owner::OnDone), 1);
        // A marker: if the refused second opening started the screen over, this value would be
        // lost.
        screen.m_state = 5;
        EXPECT_EQ(screen.OpenWith(&owner, &Owner::OnDone), 0) << "a running screen stays";
        EXPECT_EQ(screen.m_state, 5);

        // The message is only queued here; the screen receives it when the next frame runs.
        backend.window().PushMouseButton(platform::WM_LBUTTONDOWN, 0, 0);
        game.StepFrame();
        EXPECT_EQ(screen.m_held, 1);
        // Under the dialog the release lets go of the button but is no click.
        ASSERT_EQ(game.GetYesNo().Open(2), 1);
        backend.window().PushMouseButton(platform::WM_LBUTTONUP, 0, 0);
        game.StepFrame();
        EXPECT_EQ(screen.m_held, 0);
        EXPECT_EQ(screen.m_clicked, 0);
        ASSERT_TRUE(screens_testing::AnswerTheDialog(game, backend, CYesNoManager::kNo));
        // No new press comes before this release, so the release by itself makes the click once
        // the dialog is gone.
        backend.window().PushMouseButton(platform::WM_LBUTTONUP, 0, 0);
        game.StepFrame();
        EXPECT_EQ(screen.m_clicked, 1);

        // The fade takes the screen out of the run and puts it back when it ends, 255 ms on.
        const uint32_t start = backend.clock().NowMs();
        ASSERT_TRUE(screen.FadeTo(game.GetWorkPage()));
        game.StepFrame();
        EXPECT_FALSE(screen.IsOpen());
        // The 2000 ms bound ends the loop if the fade does not finish. The limits below then allow
        // up to 45 ms beyond the 255 for the frame that notices the end.
        while (!screen.IsOpen() && backend.clock().NowMs() - start < 2000)
            game.StepFrame();
        EXPECT_TRUE(screen.IsOpen());
        EXPECT_GE(backend.clock().NowMs() - start, 255u);
        EXPECT_LE(backend.clock().NowMs() - start, 300u);

        screen.End();
        EXPECT_EQ(owner.done, 1) << "the owner is called back once";
        // The screen and its owner are locals of this lambda, so the frame after End runs while
        // both still exist.
        game.StepFrame();
    };
    const auto oldDir = std::filesystem::current_path();
    std::filesystem::current_path(folder.game());
    RunGame(game);
    std::filesystem::current_path(oldDir);
}

namespace {

// A screen whose right button closes it by the rule it is given.
class RightClosingScreen : public CScreenBase {
public:
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
        // The left button takes this path too, so the shared handling of clicks has to work from
        // inside the closing variant.
        return WndProcClosingOnRight(hwnd, msg, wParam, lParam, rule);
    }
    // Must be set before the first message, as WndProc hands it on with each one.
    RightButtonRule rule;
};

// Runs `body` in a game started on a fresh test folder.
void PlayGame(const std::function<void(TestGame&, platform::headless::HeadlessBackend&)>& body) {
    auto& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    folder.Write();
    TestGame game;
    // The lambda holds `body` and `backend` by reference, which is sound because RunGame returns
    // before this function does.
    game.body = [&] { body(game, backend); };
    const auto oldDir = std::filesystem::current_path();
    std::filesystem::current_path(folder.game());
    RunGame(game);
    std::filesystem::current_path(oldDir);
}

}  // namespace

TEST(ScreenBase, TheRightButtonClosesEachScreenByItsOwnRuleButNotUnderTheDialog) {
    PlayGame([](TestGame& game, platform::headless::HeadlessBackend&) {
        // `from` is the state before the message, `result` what WndProc returns and `state` what
        // is left afterwards. A release moves settings from 0 to 3 and returns 1; under the dialog
        // it returns 0 and the state stays 0. Save/load closes from state 1 to 2 and returns 0
        // even then, and in state 0 it ignores the release.
        const struct {
            RightButtonRule rule;
            bool dialog;
            uint32_t msg;
            int from, result, state;
        } cases[] = {
            {kRightButtonOfSettings, false, platform::WM_RBUTTONDOWN, 0, 1, 0},
            {kRightButtonOfSettings, false, platform::WM_RBUTTONUP, 0, 1, 3},
            {kRightButtonOfSettings, true, platform::WM_RBUTTONUP, 0, 0, 0},
            // A close under way (the fade back, the finish) is not begun again.
            {kRightButtonOfSettings, false, platform::WM_RBUTTONUP, 4, 1, 4},
            {kRightButtonOfExtras, false, platform::WM_RBUTTONDOWN, 0, 1, 0},
            {kRightButtonOfExtras, false, platform::WM_RBUTTONUP, 0, 1, 2},
            {kRightButtonOfExtras, true, platform::WM_RBUTTONUP, 0, 0, 0},
            {kRightButtonOfBacklog, false, platform::WM_RBUTTONUP, 3, 1, 3},
            {kRightButtonOfSaveLoad, false, platform::WM_RBUTTONDOWN, 1, 0, 1},
            {kRightButtonOfSaveLoad, false, platform::WM_RBUTTONUP, 1, 0, 2},
            {kRightButtonOfSaveLoad, true, platform::WM_RBUTTONUP, 1, 0, 1},
            {kRightButtonOfSaveLoad, false, platform::WM_RBUTTONUP, 0, 0, 0},
        };
        for (const auto& c : cases) {
            // The flag is set directly, with no real dialog opened, so each case needs just the
            // one message and no frames.
            game.GetYesNo().m_shown = c.dialog ? 1 : 0;
            RightClosingScreen screen;
            screen.m_state = c.from;
            screen.rule = c.rule;
            EXPECT_EQ(screen.WndProc(nullptr, c.msg, 0, 0), c.result)
                << c.rule.closeState << c.rule.taken << c.dialog << c.msg;
            EXPECT_EQ(screen.m_state, c.state) << c.rule.closeState << c.rule.taken << c.dialog;
            // The left button is every screen's: a release under the dialog is no click.
            screen.WndProc(nullptr, platform::WM_LBUTTONUP, 0, 0);
            EXPECT_EQ(screen.m_clicked, c.dialog ? 0 : 1);
        }
        // Takes the forced flag down whatever the last case set, so the game does not end with a
        // dialog that was not opened.
        game.GetYesNo().m_shown = 0;
    });
}

TEST(ScreenBase, TheTitleQuestionIsSettledByItsOwnAnswerOnly) {
    PlayGame([](TestGame& game, platform::headless::HeadlessBackend& backend) {
        CGameMain& scene = game.GetScene();
        // A screen over the play has ended the scene task, which leaves the question to it.
        const auto askUnderAScreen = [&] {
            // The title has to leave the run before the play starts. The loop then gives the scene
            // up to 100 frames to be linked, since the question is asked from the running scene.
            game.GetTitleScreen().Leave();
            scene.StartPlay("main.txt", {});
            for (int frame = 0; frame < 100 && !game.GetTaskList().IsLinked(&scene); ++frame)
                game.StepFrame();
            ASSERT_EQ(scene.AskTitleReturn(), 1);
            scene.End();
        };

        askUnderAScreen();
        ASSERT_TRUE(screens_testing::AnswerTheDialog(game, backend, CYesNoManager::kNo));
        // The screen asks its own question, answered yes: that is not the title's answer.
        ASSERT_EQ(game.GetYesNo().Open(7), 1);
        // While the dialog is up there is no answer to judge, so the title's question has to stay
        // pending through this call.
        EXPECT_FALSE(CScreenBase::AnswerTitleQuestion()) << "the dialog is still up";
        ASSERT_TRUE(screens_testing::AnswerTheDialog(game, backend, CYesNoManager::kYes));
        EXPECT_FALSE(CScreenBase::AnswerTitleQuestion());
        // The pending mark must go even though the yes belonged to another question; otherwise a
        // later yes could still be taken for the title's.
        EXPECT_EQ(scene.IsTitleQuestionPending(), 0) << "settled all the same";
        EXPECT_FALSE(game.GetTaskList().IsLinked(&game.GetTitleScreen()));

        askUnderAScreen();
        ASSERT_TRUE(screens_testing::AnswerTheDialog(game, backend, CYesNoManager::kYes));
        EXPECT_TRUE(CScreenBase::AnswerTitleQuestion());
        EXPECT_TRUE(game.GetTaskList().IsLinked(&game.GetTitleScreen())) << "back at the title";
        // The first call used up the answer, so asking again must not start the title a second
        // time.
        EXPECT_FALSE(CScreenBase::AnswerTitleQuestion()) << "once";
    });
}
