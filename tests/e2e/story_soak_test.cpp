// A long play of the demo's story by a scripted player: auto mode on whenever the scene allows
// it, a row picked whenever a list is shown (a choice turns auto off), a click at every wait
// auto does not take, and "new game" on the title's menu each time the story has gone back to
// it. Memory and open files stay flat, and nothing goes to the error log.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "scene/game_main.h"
#include "scene/scene_play.h"
#include "screens/tarot.h"
#include "screens/title.h"
#include "tests/e2e/play_start.h"
#include "tests/game/game_folder.h"
#include "tests/screens/dialog_answer.h"

namespace {

namespace fs = std::filesystem;
using game_testing::GameFolder;

// The suite plays 20,000 frames (about 11 minutes of play), 4,000 under the sanitizers;
// VELMORA_SOAK_FRAMES asks for a longer soak.
uint64_t SoakFrames() {
    if (const char* frames = std::getenv("VELMORA_SOAK_FRAMES"))
        return std::strtoull(frames, nullptr, 10);
#if defined(__SANITIZE_ADDRESS__)
    return 4000;
#else
    return 20000;
#endif
}

long ResidentKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

size_t OpenFiles() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

class SoakGame : public CGameApp {
public:
    explicit SoakGame(platform::headless::HeadlessBackend& backend) : backend_(backend) {}

    const uint64_t kFrames = SoakFrames();

    int Main() override {
        if (!StartGame())
            return 0;
        CGameMain& scene = GetScene();
        while (GetFrameCount() < kFrames) {
            if (IsAtTitleMenu())
                ChooseNewGame();
            if (!StepFrame())
                break;
            // The first plays take the story's branches one by one and fill the caches;
            // from a quarter on the resident size stays where it is.
            if (GetFrameCount() == kFrames / 4) {
                startKb = ResidentKb();
                startFiles = OpenFiles();
            }
            CScenePlay& play = scene.Play();
            if (GetTaskList().IsLinked(&GetTarot())) {
                TakeATarotCard();
                continue;
            }
            if (play.choices.listActive) {
                const int row = static_cast<int>(GetFrameCount() / 7 % 2);
                scene.WndProc(nullptr, platform::WM_MOUSEMOVE, 0,
                              platform::MakeLParam(500, CSceneChoices::RowTextY(row) + 10));
                scene.RequestAdvance(0);
            } else if (play.advance.keyWait && !play.Options().autoMode) {
                if (GetFrameCount() % 20 == 0)
                    scene.RequestAdvance(0);
                play.ToggleAuto();
            }
        }
        endKb = ResidentKb();
        endFiles = OpenFiles();
        EndGame();
        return 0;
    }

    int plays = 0;
    long startKb = 0, endKb = 0;
    size_t startFiles = 0, endFiles = 0;

private:
    bool IsAtTitleMenu() {
        CTitle& title = GetTitleScreen();
        return title.m_state == CTitle::kMenuState && GetTaskList().IsLinked(&title);
    }

    // The player points at "new game" and, once the menu shows it under the pointer, clicks it;
    // while the menu stays, the click is given again only after half a second.
    void ChooseNewGame() {
        CTitle& title = GetTitleScreen();
        const LayoutLook& button = title.m_layout[CTitle::kNewGame].looks[kLookNormal];
        const int x = button.x + button.w / 2;
        const int y = button.y + button.h / 2;
        if (title.m_hover != CTitle::kNewGame) {
            backend_.window().PushMouseMove(x, y);
        } else if (GetFrameCount() >= nextClickFrame_) {
            backend_.window().PushMouseButton(platform::WM_LBUTTONDOWN, x, y);
            backend_.window().PushMouseButton(platform::WM_LBUTTONUP, x, y);
            ++plays;
            nextClickFrame_ = GetFrameCount() + kClickPatienceFrames;
        }
    }

    static constexpr uint64_t kClickPatienceFrames = 30;
    uint64_t nextClickFrame_ = 0;

    // The tarot waits for a card: the player clicks the places in turn (a card that cannot be
    // chosen takes no click) and says yes to the question.
    void TakeATarotCard() {
        if (GetYesNo().m_shown) {
            if (screens_testing::RunUntilTheDialogAnswers(*this, 1))
                screens_testing::PressAnswer(backend_, CYesNoManager::kYes);
            return;
        }
        if (GetFrameCount() % 10 != 0)
            return;
        const auto [x, y] = CTarot::PlacePosition(static_cast<int>(GetFrameCount() / 10 % 6));
        backend_.window().PushMouseMove(x + 20, y + 20);
        backend_.window().PushMouseButton(platform::WM_LBUTTONDOWN, x + 20, y + 20);
        backend_.window().PushMouseButton(platform::WM_LBUTTONUP, x + 20, y + 20);
    }

    platform::headless::HeadlessBackend& backend_;
};

TEST(StorySoakTest, TheStoryPlaysOverAndOverWithFlatMemoryAndNoErrors) {
    auto& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    // The built demo's archives: its scripts, pictures, sounds and tables.
    ASSERT_TRUE(folder.UseBuiltDemo());
    folder.Write();

    SoakGame game(backend);
    e2e::RunIn(folder, game);

    std::printf(
        "soak: %llu frames, %d plays, resident %ld kB at a quarter, %ld kB at the end, "
        "%zu and %zu open files\n",
        static_cast<unsigned long long>(game.GetFrameCount()), game.plays, game.startKb, game.endKb,
        game.startFiles, game.endFiles);
    EXPECT_GE(game.GetFrameCount(), game.kFrames);
    EXPECT_GE(game.plays, 3) << "the story ended and began again";
#if !defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers freed memory waits in a quarantine, so the resident size grows by
    // design; their leak check at exit stands in for this one there.
    EXPECT_LE(game.endKb, game.startKb + 4 * 1024) << "memory grew over the play";
#endif
    EXPECT_EQ(game.endFiles, game.startFiles);
    EXPECT_FALSE(fs::exists(folder.game() / "GameErrorLog.txt"))
        << platform::testing::ReadText(folder.game() / "GameErrorLog.txt");
}

}  // namespace
