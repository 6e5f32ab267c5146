// The save and load screen inside the running game: a slot is selected by its first click and
// acted on by its second, a used slot asks before it is overwritten, loaded or deleted, the page
// buttons wrap, a short or damaged save shows as an empty slot, and a load from the screen puts
// the saved play back.

#include "screens/save_load.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/task_manager.h"
#include "game/file_source.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "game/variable_list.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "presentation/transitions.h"
#include "scene/game_main.h"
#include "scene/save_data.h"
#include "screens/yes_no_dialog.h"
#include "tests/e2e/play_start.h"
#include "tests/game/game_folder.h"
#include "tests/platform/temp_folder.h"
#include "tests/screens/dialog_answer.h"
#include "tests/screens/screen_game.h"

namespace {

namespace fs = std::filesystem;
using game_testing::GameFolder;
using game_testing::Sjis;
using game_testing::ToBytes;

// The test's layout: the page buttons and the close button in the top row, slot k at
// (20 + 200 k, 300) for k < 5 and one row lower after, its delete button right under it.
constexpr int kSlotW = 160;
constexpr int kSlotH = 120;
int SlotX(int k) {
    return 20 + (k % 5) * 200;
}
int SlotY(int k) {
    return k < 5 ? 300 : 500;
}
struct Point {
    int x, y;
};
constexpr Point kPrevious{15, 15};
constexpr Point kNext{75, 15};
constexpr Point kClose{135, 15};
Point SlotPoint(int k) {
    return {SlotX(k) + kSlotW / 2, SlotY(k) + kSlotH / 2};
}
Point DeletePoint(int k) {
    return {SlotX(k) + 10, SlotY(k) + kSlotH + 10};
}

std::string ButtonTable() {
    std::string text = "23,save\nname,sheet,x,y,w,h\n";
    text += "previous,0,0,0,30,30\nnext,0,60,0,30,30\nclose,0,120,0,30,30\n";
    for (int k = 0; k < 10; ++k)
        text += "delete,0," + std::to_string(SlotX(k)) + "," + std::to_string(SlotY(k) + kSlotH) +
                ",20,20\n";
    for (int k = 0; k < 10; ++k)
        text += "slot,0," + std::to_string(SlotX(k)) + "," + std::to_string(SlotY(k)) + "," +
                std::to_string(kSlotW) + "," + std::to_string(kSlotH) + "\n";
    return text;
}

using SaveGame = screens_testing::ScreenGame;

using screens_testing::TitleLike;

class SaveLoadTest : public testing::Test {
protected:
    SaveLoadTest() {
        folder.archives["msg.arc"]["main.txt"] =
            ToBytes(Sjis("<Mov f_day, 3>最初の行<KW><Mov f_day, 4>次の行<KW>"));
        folder.archives["system.arc"]["system5-1.lib"] = game_testing::LayoutTable(ButtonTable());
    }

    void Run(const std::function<void()>& body) {
        folder.Write();
        const fs::path oldDir = fs::current_path();
        fs::current_path(folder.game());
        game_.body = body;
        RunGame(game_);
        fs::current_path(oldDir);
    }

    CGameApp& Game() { return game_; }
    CSaveLoad& Screen() { return game_.GetSaveLoad(); }
    CGameMain& Scene() { return game_.GetScene(); }

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            game_.StepFrame();
    }
    // Runs frames until the screen takes clicks (faded in) or, with `open` false, has closed:
    // out of the run with no fade back to its owner running.
    bool RunUntilScreen(bool open, int limit = 60) {
        for (int frame = 0; frame < limit; ++frame) {
            const bool fading = game_.GetTaskList().IsLinked(&game_.GetUpdateCross());
            if (open ? Screen().IsOpen() && Screen().m_state == CSaveLoad::kRunning
                     : !Screen().IsOpen() && !fading)
                return true;
            game_.StepFrame();
        }
        return false;
    }
    // A frame takes one window message: the move, the press and the release come one a frame,
    // and the release's click is acted on in the frame that takes it.
    void Click(Point at) {
        auto& window = backend.window();
        window.PushMouseMove(at.x, at.y);
        Frames(1);
        window.PushMouseButton(platform::WM_LBUTTONDOWN, at.x, at.y);
        Frames(1);
        window.PushMouseButton(platform::WM_LBUTTONUP, at.x, at.y);
        Frames(1);
    }
    // A play at its first line with the save screen (or the load screen) open over it.
    bool OpenOverPlay(int mode) {
        if (!e2e::StartPlayAfterFade(game_, {}))
            return false;
        Frames(2);
        const int opened =
            mode == CSaveLoad::kSaveMode ? Scene().OpenSave() : Scene().Play().OpenLoad();
        return opened == 1 && RunUntilScreen(true);
    }
    std::vector<uint8_t> SaveBytes(const std::string& name) const {
        std::vector<uint8_t> bytes;
        game::ReadPlayerFile(folder.game(), "save", name, bytes);
        return bytes;
    }
    platform::headless::HeadlessBackend& backend = platform::headless::InstallHeadless();
    GameFolder folder;

private:
    SaveGame game_;
};

TEST_F(SaveLoadTest, AFirstClickSelectsASecondSavesAndAUsedSlotAsksBeforeItIsOverwritten) {
    Run([&] {
        ASSERT_TRUE(OpenOverPlay(CSaveLoad::kSaveMode));
        EXPECT_FALSE(Game().GetTaskList().IsLinked(&Scene())) << "the scene waits under it";
        EXPECT_EQ(Screen().m_slot, 0);

        Click(SlotPoint(3));
        EXPECT_EQ(Screen().m_slot, 3) << "the first click only selects";
        EXPECT_FALSE(fs::exists(folder.game() / "save" / "save3.sav"));
        // An empty slot takes the save without a question.
        Click(SlotPoint(3));
        Frames(1);
        EXPECT_EQ(Game().GetYesNo().m_shown, 0);
        const std::vector<uint8_t> first = SaveBytes("save3.sav");
        ASSERT_GT(first.size(), save_data::kSlots);
        EXPECT_TRUE(Screen().m_used[3]) << "the page is read again after the save";
        EXPECT_EQ(Scene().GetOptions().lastSaveSlot, 3);

        // The slot is used now: the second save asks first; no keeps the file.
        Game().GetVariables().SetValue("f_day", 7);
        Click(SlotPoint(3));
        ASSERT_TRUE(screens_testing::AnswerTheDialog(Game(), backend, CYesNoManager::kNo));
        Frames(1);
        EXPECT_EQ(SaveBytes("save3.sav"), first);

        Click(SlotPoint(3));
        ASSERT_TRUE(screens_testing::AnswerTheDialog(Game(), backend, CYesNoManager::kYes));
        Frames(1);
        const std::vector<uint8_t> second = SaveBytes("save3.sav");
        EXPECT_NE(second, first) << "yes overwrote it";
        EXPECT_TRUE(Screen().IsOpen()) << "a save leaves the screen open";
    });
}

TEST_F(SaveLoadTest, DeletesAskForUsedSlotsAndOnlySelectEmptyOnes) {
    Run([&] {
        ASSERT_TRUE(OpenOverPlay(CSaveLoad::kSaveMode));
        ASSERT_EQ(Scene().SaveGame("save2.sav"), 1);
        Click(kNext);
        Click(kPrevious);  // the page is read again with the new file
        ASSERT_TRUE(Screen().m_used[2]);

        Click(DeletePoint(6));
        EXPECT_EQ(Screen().m_slot, 6);
        EXPECT_EQ(Game().GetYesNo().m_shown, 0) << "nothing to delete";

        Click(DeletePoint(2));
        EXPECT_EQ(Screen().m_slot, 2);
        ASSERT_TRUE(screens_testing::AnswerTheDialog(Game(), backend, CYesNoManager::kNo));
        Frames(1);
        EXPECT_TRUE(fs::exists(folder.game() / "save" / "save2.sav"));
        Click(DeletePoint(2));
        ASSERT_TRUE(screens_testing::AnswerTheDialog(Game(), backend, CYesNoManager::kYes));
        Frames(1);
        EXPECT_FALSE(fs::exists(folder.game() / "save" / "save2.sav"));
        EXPECT_FALSE(Screen().m_used[2]);
    });
}

TEST_F(SaveLoadTest, PageButtonsWrapAndTheLastConfirmedPageAndSlotComeBackClamped) {
    Run([&] {
        Scene().GetOptions().lastSavePage = 42;  // as nothing of ours writes it, but a file may
        Scene().GetOptions().lastSaveSlot = -5;
        ASSERT_TRUE(OpenOverPlay(CSaveLoad::kSaveMode));
        EXPECT_EQ(Screen().m_page, 9);
        EXPECT_EQ(Screen().m_slot, 0);
        Click(kNext);
        EXPECT_EQ(Screen().m_page, 0) << "next from the last page";
        Click(kPrevious);
        EXPECT_EQ(Screen().m_page, 9) << "previous from the first page";
        Click(kPrevious);
        EXPECT_EQ(Screen().m_page, 8);

        // Saving on page 8 slot 4 is "save84.sav", and page and slot are kept for next time.
        Click(SlotPoint(4));
        Click(SlotPoint(4));
        Frames(1);
        EXPECT_TRUE(fs::exists(folder.game() / "save" / "save84.sav"));
        EXPECT_EQ(Scene().GetOptions().lastSavePage, 8);
        EXPECT_EQ(Scene().GetOptions().lastSaveSlot, 4);

        Click(kClose);
        ASSERT_TRUE(RunUntilScreen(false));
        ASSERT_EQ(Scene().OpenSave(), 1);
        ASSERT_TRUE(RunUntilScreen(true));
        EXPECT_EQ(Screen().m_page, 8);
        EXPECT_EQ(Screen().m_slot, 4);
    });
}

TEST_F(SaveLoadTest, AShortOrDamagedSaveShowsAsAnEmptySlotThatDoesNotLoad) {
    Run([&] {
        ASSERT_TRUE(e2e::StartPlayAfterFade(Game(), {}));
        Frames(2);
        ASSERT_EQ(Scene().SaveGame("save0.sav"), 1);
        const std::vector<uint8_t> whole = SaveBytes("save0.sav");
        std::vector<uint8_t> damaged = whole;
        damaged[save_data::kSlotCount] = 0xFF;  // a slot count no play has
        const std::vector<uint8_t> shortFile(whole.begin(), whole.begin() + save_data::kTitle);
        ASSERT_TRUE(game::WritePlayerFile(folder.game(), "save", "save1.sav", damaged));
        ASSERT_TRUE(game::WritePlayerFile(folder.game(), "save", "save2.sav", shortFile));

        CDirectDrawSurface target;
        target.Create(1024, 768, kSystemMemory);
        target.GetAlphaPlane()->Create(1024, 768);
        EXPECT_EQ(Scene().DrawSaveThumbnail("save0.sav", target, 0, 0, 160, 120), 1);
        EXPECT_EQ(Scene().DrawSaveInfo("save0.sav", target, 0, 0), 1);
        for (const char* broken : {"save1.sav", "save2.sav", "save9.sav"}) {
            EXPECT_EQ(Scene().DrawSaveThumbnail(broken, target, 0, 0, 160, 120), 0) << broken;
            EXPECT_EQ(Scene().DrawSaveInfo(broken, target, 0, 0), 0) << broken;
        }
        EXPECT_EQ(Scene().SaveExists("save1.sav"), 1) << "the file is there all the same";

        ASSERT_EQ(Scene().Play().OpenLoad(), 1);
        ASSERT_TRUE(RunUntilScreen(true));
        EXPECT_TRUE(Screen().m_used[0]);
        EXPECT_FALSE(Screen().m_used[1]);
        EXPECT_FALSE(Screen().m_used[2]);
        // Loading an empty slot does nothing, asks nothing.
        Click(SlotPoint(1));
        Click(SlotPoint(1));
        Frames(1);
        EXPECT_EQ(Game().GetYesNo().m_shown, 0);
        EXPECT_TRUE(Screen().IsOpen());
    });
}

TEST_F(SaveLoadTest, ALoadFromTheScreenAsksThenPutsTheSavedPlayBackAndFadesToIt) {
    Run([&] {
        ASSERT_TRUE(e2e::StartPlayAfterFade(Game(), {}));
        Frames(2);
        ASSERT_EQ(Game().GetVariables().GetValue("f_day"), 3);
        const int position = Scene().Play().script.Position();
        ASSERT_EQ(Scene().SaveGame("save5.sav"), 1);
        // On to the next line, which changes the variable: the first click may only show the
        // rest of the text.
        for (int frame = 0; frame < 30 && Game().GetVariables().GetValue("f_day") != 4; ++frame) {
            if (frame % 3 == 0)
                Scene().RequestAdvance(0);
            Frames(1);
        }
        ASSERT_EQ(Game().GetVariables().GetValue("f_day"), 4);

        ASSERT_EQ(Scene().Play().OpenLoad(), 1);
        ASSERT_TRUE(RunUntilScreen(true));
        Click(SlotPoint(5));
        Click(SlotPoint(5));
        ASSERT_TRUE(screens_testing::AnswerTheDialog(Game(), backend, CYesNoManager::kYes));
        ASSERT_TRUE(RunUntilScreen(false));
        EXPECT_EQ(Game().GetVariables().GetValue("f_day"), 3);
        EXPECT_EQ(Scene().Play().script.Position(), position);
        Frames(2);
        EXPECT_TRUE(Game().GetTaskList().IsLinked(&Scene())) << "the scene runs again";
        std::string requested;
        EXPECT_EQ(Screen().GetRequestedLoadFile(requested), 0) << "the scene loaded it itself";
    });
}

TEST_F(SaveLoadTest, AnotherOwnerOnlyLearnsWhichSaveWasChosenAndTheScreenClosesWithoutAFade) {
    Run([&] {
        ASSERT_TRUE(e2e::StartPlayAfterFade(Game(), {}));
        Frames(2);
        ASSERT_EQ(Scene().SaveGame("save7.sav"), 1);
        Scene().ReturnToTitle();
        Frames(2);

        TitleLike owner;
        ASSERT_EQ(Screen().Open(CSaveLoad::kLoadMode, &owner,
                                CScreenTask::CallbackOf(&TitleLike::OnDone)),
                  1);
        EXPECT_EQ(Screen().Open(CSaveLoad::kLoadMode, &owner,
                                CScreenTask::CallbackOf(&TitleLike::OnDone)),
                  0)
            << "a running screen stays";
        ASSERT_TRUE(RunUntilScreen(true));
        Click(SlotPoint(7));
        Click(SlotPoint(7));
        ASSERT_TRUE(screens_testing::AnswerTheDialog(Game(), backend, CYesNoManager::kYes));
        // Closing state, then the end: two frames, no fade between.
        Frames(2);
        EXPECT_FALSE(Screen().IsOpen());
        EXPECT_EQ(owner.done, 1);
        std::string requested;
        EXPECT_EQ(Screen().GetRequestedLoadFile(requested), 1);
        EXPECT_EQ(requested, "save7.sav");
        EXPECT_FALSE(Game().GetTaskList().IsLinked(&Scene())) << "the owner starts the play";
    });
}

TEST_F(SaveLoadTest, TheRightButtonClosesTheScreenUnlessTheDialogAsks) {
    Run([&] {
        ASSERT_TRUE(OpenOverPlay(CSaveLoad::kSaveMode));
        ASSERT_EQ(Scene().SaveGame("save1.sav"), 1);
        ASSERT_EQ(Game().GetYesNo().Open(CSaveLoad::kOverwriteQuestion), 1);
        backend.window().PushMouseButton(platform::WM_RBUTTONUP, 500, 700);
        Frames(2);
        EXPECT_EQ(Screen().m_state, CSaveLoad::kRunning);
        ASSERT_TRUE(screens_testing::AnswerTheDialog(Game(), backend, CYesNoManager::kNo));
        backend.window().PushMouseButton(platform::WM_RBUTTONUP, 500, 700);
        ASSERT_TRUE(RunUntilScreen(false));
        Frames(2);
        EXPECT_TRUE(Game().GetTaskList().IsLinked(&Scene()));
    });
}

TEST_F(SaveLoadTest, TheTitleQuestionAnsweredOverTheScreenEndsThePlayAndTheScreen) {
    Run([&] {
        ASSERT_TRUE(OpenOverPlay(CSaveLoad::kSaveMode));
        // As the screen's title command asks it while the screen runs.
        ASSERT_EQ(Scene().AskTitleReturn(), 1);
        ASSERT_TRUE(screens_testing::AnswerTheDialog(Game(), backend, CYesNoManager::kNo));
        Frames(2);
        EXPECT_TRUE(Screen().IsOpen()) << "no keeps the screen";
        EXPECT_EQ(Scene().Play().advance.titleReturnPending, 0);

        ASSERT_EQ(Scene().AskTitleReturn(), 1);
        ASSERT_TRUE(screens_testing::AnswerTheDialog(Game(), backend, CYesNoManager::kYes));
        Frames(3);
        EXPECT_FALSE(Screen().IsOpen());
        EXPECT_FALSE(Game().GetTaskList().IsLinked(&Scene())) << "the play has ended";
        EXPECT_FALSE(fs::exists(folder.game() / "save" / "save0.sav")) << "nothing was saved";
    });
}

}  // namespace
