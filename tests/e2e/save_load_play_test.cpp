// The whole game on the headless backend plays the demo's save scene from the built demo folder:
// the save screen opened by the scene's opener takes a save in a slot, the play returns to the
// title, the load screen opened there picks that slot, and the play it starts shows the same
// text and pictures as when it was saved.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/dib.h"
#include "engine/draw.h"
#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "game/variable_list.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "presentation/transitions.h"
#include "scene/game_main.h"
#include "scene/object_surface.h"
#include "scene/save_data.h"
#include "scene/scene_play.h"
#include "screens/save_load.h"
#include "screens/yes_no_dialog.h"
#include "tests/e2e/play_start.h"
#include "tests/game/game_folder.h"
#include "tests/platform/temp_folder.h"
#include "tests/screens/dialog_answer.h"

namespace {

namespace fs = std::filesystem;
using platform::headless::Frame;

// Where the demo's "system5-1.lib" puts slot 2 and the close button, and the summary's first
// line (the save's date) under the slots.
constexpr int kSlot2X = 430 + 80;
constexpr int kSlot2Y = 96 + 60;
constexpr int kCloseX = 904 + 48;
constexpr int kCloseY = 700 + 24;
constexpr int kSummaryX = CSaveLoad::kPreviewX;
constexpr int kSummaryY = CSaveLoad::kPreviewY;

// The moment of play that a save must bring back.
struct Moment {
    int line = -1;
    std::string excerpt;
    std::vector<std::string> pictures;
    std::vector<uint8_t> scene;  // the composed scene's thumbnail
};

class LoadOwner : public CScreenTask {
public:
    int OnDone() { return ++done; }
    int done = 0;
};

class SaveLoadGame : public CGameApp {
public:
    explicit SaveLoadGame(platform::headless::HeadlessBackend& backend) : backend_(backend) {}

    int Main() override {
        if (!StartGame())
            return 0;
        if (e2e::StartPlayAfterFade(*this, "saveload.txt") && RunUntilLine(1))
            Play();
        EndGame();
        return 0;
    }

    Moment saved, loaded;
    int withWindowsDiffer = -1;
    int withoutWindowsDiffer = -1;
    bool saveScreenShown = false;
    int savedSlotUsed = 0;
    int summaryInk = 0;
    bool backToScene = false;
    int ownerCalls = 0;
    std::string requested;
    bool loadFinished = false;
    uint32_t backgroundPixel = 0;
    uint32_t framePixel = 1;

private:
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            StepFrame();
    }
    bool RunUntilLine(int line) {
        for (int frame = 0; frame < 300; ++frame) {
            if (GetVariables().GetValue("save_line") >= line)
                return true;
            StepFrame();
        }
        return false;
    }
    bool RunUntil(const std::function<bool()>& done, int limit = 120) {
        for (int frame = 0; frame < limit; ++frame) {
            if (done())
                return true;
            StepFrame();
        }
        return false;
    }
    bool ScreenRuns() {
        return GetSaveLoad().IsOpen() && GetSaveLoad().m_state == CSaveLoad::kRunning;
    }
    bool ScreenClosed() {
        return !GetSaveLoad().IsOpen() && !GetTaskList().IsLinked(&GetUpdateCross());
    }
    void Click(int x, int y) {
        auto& window = backend_.window();
        window.PushMouseMove(x, y);
        Frames(1);
        window.PushMouseButton(platform::WM_LBUTTONDOWN, x, y);
        Frames(1);
        window.PushMouseButton(platform::WM_LBUTTONUP, x, y);
        Frames(1);
    }
    Moment Capture() {
        CScenePlay& play = GetScene().Play();
        Moment m;
        m.line = GetVariables().GetValue("save_line");
        const auto excerpt = save_data::MakeExcerpt(play.windows.CurrentBlock());
        m.excerpt = excerpt.data();
        for (int n = 0; n < play.slots.Count(); ++n) {
            const ImageSlot* slot = play.slots.Get(n);
            m.pictures.emplace_back(slot->surface && slot->visible ? slot->surface->GetName()
                                                                   : std::string_view());
        }
        m.scene = save_data::MakeThumbnail(play.surfaces.dst);
        return m;
    }
    static int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int count = 0;
        for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
            count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] ? 1 : 0;
        return count;
    }
    // The number of near-white pixels in a rectangle of the frame shown last.
    int InkIn(int left, int top, int w, int h) {
        const Frame& frame = backend_.presenter().LastFrame();
        int ink = 0;
        for (int y = top; y < top + h; ++y)
            for (int x = left; x < left + w; ++x) {
                const uint32_t c = frame.Rgb(x, y);
                if ((c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 200)
                    ++ink;
            }
        return ink;
    }

    void Play() {
        Frames(60);  // the line has been revealed whole
        saved = Capture();
        // What the screen fades back to: the scene as it shows itself, windows and bar
        // included (a page icon's step aside), which the scene alone lacks.
        CDirectDrawSurface& page = GetWorkPage();
        page.BitBlt(0, 0, 1024, 768, *GetDraw().GetSecondarySurface(), 0, 0, 0);
        const std::vector<uint8_t> shown = save_data::MakeThumbnail(page);
        GetScene().DrawFrame(page, 1, 1);
        withWindowsDiffer = Differing(shown, save_data::MakeThumbnail(page));
        GetScene().DrawFrame(page, 0, 1);
        withoutWindowsDiffer = Differing(shown, save_data::MakeThumbnail(page));

        ASSERT_EQ(GetScene().OpenSave(), 1);
        ASSERT_TRUE(RunUntil([&] { return ScreenRuns(); }));
        // The save screen's own background shows where nothing else is drawn.
        Frames(1);
        framePixel = backend_.presenter().LastFrame().Rgb(20, 740);
        CDIB background;
        if (LoadImage("save_BG.bmp", background, nullptr) == 1) {
            const uint8_t* bgr = background.GetPixel(20, 740);
            backgroundPixel = static_cast<uint32_t>(bgr[2] << 16 | bgr[1] << 8 | bgr[0]);
        }
        saveScreenShown = true;

        Click(kSlot2X, kSlot2Y);
        Click(kSlot2X, kSlot2Y);
        Frames(2);
        savedSlotUsed = GetSaveLoad().m_used[2] ? 1 : 0;
        // The mouse rests on the slot: its summary shows under the slots.
        Frames(2);
        summaryInk = InkIn(kSummaryX, kSummaryY, 300, 26);

        Click(kCloseX, kCloseY);
        backToScene =
            RunUntil([&] { return ScreenClosed() && GetTaskList().IsLinked(&GetScene()); });

        GetScene().ReturnToTitle();
        Frames(2);
        LoadOwner owner;
        ASSERT_EQ(GetSaveLoad().Open(CSaveLoad::kLoadMode, &owner,
                                     CScreenTask::CallbackOf(&LoadOwner::OnDone)),
                  1);
        ASSERT_TRUE(RunUntil([&] { return ScreenRuns(); }));
        Click(kSlot2X, kSlot2Y);
        Click(kSlot2X, kSlot2Y);
        ASSERT_TRUE(screens_testing::AnswerTheDialog(*this, backend_, CYesNoManager::kYes));
        ASSERT_TRUE(RunUntil([&] { return ScreenClosed(); }));
        ownerCalls = owner.done;
        if (!GetSaveLoad().GetRequestedLoadFile(requested))
            return;

        // The title's part: the play from the chosen save.
        GetScene().StartPlay({}, requested);
        loadFinished = RunUntil([&] { return GetTaskList().IsLinked(&GetScene()); });
        Frames(2);
        loaded = Capture();
    }

    platform::headless::HeadlessBackend& backend_;
};

TEST(SaveLoadPlayTest, ASaveTakenOnTheScreenIsLoadedFromTheTitleToTheSameTextAndPictures) {
    auto& backend = platform::headless::InstallHeadless();
    game_testing::GameFolder folder;
    if (!folder.UseBuiltDemo())
        GTEST_SKIP() << "the demo target was not built";
    folder.Write();

    SaveLoadGame game(backend);
    e2e::RunIn(folder, game);

    ASSERT_EQ(game.saved.line, 1) << "the save scene did not reach its first line";
    EXPECT_FALSE(game.saved.excerpt.empty());
    EXPECT_LT(game.withWindowsDiffer, 40) << "of 19200 thumbnail pixels";
    EXPECT_GT(game.withoutWindowsDiffer, 1000) << "the windows and the bar are missing";
    ASSERT_TRUE(game.saveScreenShown);
    EXPECT_EQ(game.framePixel, game.backgroundPixel) << "the save screen's background shows";
    EXPECT_EQ(game.savedSlotUsed, 1);
    EXPECT_TRUE(fs::exists(folder.game() / "save" / "save2.sav"));
    EXPECT_GT(game.summaryInk, 0) << "the summary of the slot under the mouse";
    EXPECT_TRUE(game.backToScene);
    EXPECT_EQ(game.ownerCalls, 1);
    EXPECT_EQ(game.requested, "save2.sav");
    ASSERT_TRUE(game.loadFinished);
    EXPECT_EQ(game.loaded.line, game.saved.line);
    EXPECT_EQ(game.loaded.excerpt, game.saved.excerpt);
    EXPECT_EQ(game.loaded.pictures, game.saved.pictures);
    EXPECT_EQ(game.loaded.scene, game.saved.scene) << "the same pictures, composed alike";
    EXPECT_FALSE(fs::exists(folder.game() / "GameErrorLog.txt"))
        << platform::testing::ReadText(folder.game() / "GameErrorLog.txt");
}

}  // namespace
