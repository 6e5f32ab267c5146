// The whole start of the game on the headless backend, as the program runs it: the checks, the
// engine's window, the game's start-up and main loop, until the player closes the window and
// confirms.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/archive_file.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "game/system_data.h"
#include "game/variable_list.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "tests/game/game_folder.h"
#include "tests/screens/dialog_answer.h"
#include "velmora_game/game_texts.h"

namespace {

using game_testing::GameFolder;

// Presses the close box once virtual time reaches `at`, and answers the quit question yes
// 400 ms later, when the dialog has faded in.
class CloseAt : public platform::headless::TimeListener {
public:
    static constexpr uint32_t kAnswerDelay = 400;

    CloseAt(platform::headless::HeadlessBackend& backend, uint32_t at)
        : backend_(backend), at_(at) {
        backend_.clock().AddListener(this);
    }
    ~CloseAt() override { backend_.clock().RemoveListener(this); }
    uint32_t NextDeadline(uint32_t now) override {
        if (answered_)
            return now;
        return pressed_ ? at_ + kAnswerDelay : at_;
    }
    void OnTime(uint32_t now) override {
        if (!pressed_ && now >= at_) {
            pressed_ = true;
            backend_.window().PushClose();
        }
        if (pressed_ && !answered_ && now >= at_ + kAnswerDelay) {
            answered_ = true;
            screens_testing::PressAnswer(backend_, CYesNoManager::kYes);
        }
    }

private:
    platform::headless::HeadlessBackend& backend_;
    uint32_t at_;
    bool pressed_ = false;
    bool answered_ = false;
};

// Runs the game from `folder` (the start-up folder) until the close at 1.5 s of virtual time
// has been answered, about 2 s in.
void PlayTwoSeconds(CGameApp& game, const std::filesystem::path& folder) {
    const std::filesystem::path oldDir = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    RunGame(game);
    std::filesystem::current_path(oldDir);
}

// Every archive opened, the display paced 30 frames a second for the two seconds, no box was
// shown, nothing went wrong with a file, and the game wrote its settings and
// took its window down.
void ExpectACleanRun(const CGameApp& game, platform::headless::HeadlessBackend& backend,
                     const GameFolder& folder) {
    for (int slot = 0; slot < CGameApp::kArchiveCount; ++slot)
        EXPECT_TRUE(game.IsArchiveOpen(slot)) << slot;
    EXPECT_GE(game.GetFrameCount(), 55u);
    EXPECT_LE(game.GetFrameCount(), 75u);
    EXPECT_TRUE(backend.dialogs().Boxes().empty()) << "the quit question is the game's own dialog";
    EXPECT_FALSE(std::filesystem::exists(folder.game() / "GameErrorLog.txt"))
        << platform::testing::ReadText(folder.game() / "GameErrorLog.txt");
    EXPECT_GT(std::filesystem::file_size(folder.game() / "sys" / "option.dat"), 0u);
    EXPECT_FALSE(backend.window().IsCreated());
}

TEST(StartupTest, TheGameStartsRunsFramesAndWritesItsSettingsAtExit) {
    auto& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    folder.Write();
    CloseAt close(backend, 1500);

    CGameApp game;
    PlayTwoSeconds(game, folder.game());
    ExpectACleanRun(game, backend, folder);
    // The display showed the black start-up screen (nothing has been drawn since, so nothing
    // else needed showing).
    EXPECT_GE(backend.presenter().ShowCount(), 1u);
    EXPECT_EQ(backend.presenter().LastFrame().Rgb(512, 384), 0u);
}

TEST(StartupTest, TheBuiltDemoFolderStartsWithoutErrors) {
    // A copy, so that the settings file written at exit does not change the build's folder.
    auto& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    if (!folder.UseBuiltDemo())
        GTEST_SKIP() << "the demo target was not built";
    folder.Write();
    CloseAt close(backend, 1500);

    CGameApp game;
    PlayTwoSeconds(game, folder.game());
    ExpectACleanRun(game, backend, folder);
}

TEST(StartupTest, DamagedScriptAndDataArchivesCostThePlayerNoProgress) {
    auto& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    folder.Write();
    // The player's files as an earlier run left them: the one wait of "main.txt" read, a global
    // set, a picture seen and a volume changed.
    const std::string kidoku("\0\0\0\0\1\0\0\0\1\0\0\0\1\0\0\0\0", 17);
    platform::testing::WriteText(folder.game() / "sys" / "kidoku.dat", kidoku);
    CVariableList variables;
    const game_testing::Bytes& table = folder.archives["dat.arc"]["variable.csv"];
    ASSERT_EQ(variables.LoadFromText(std::string(table.begin(), table.end())), 1);
    variables.SetValue("G_CLEAR", 1);
    CSystemData settings(variables);
    settings.SetCgSeen(4);
    settings.Options().bgmVolume = 3;
    ASSERT_EQ(settings.WriteSystemData(folder.game(), CSystemData::kFileName, {}), 1);
    const std::string options = platform::testing::ReadText(folder.game() / "sys" / "option.dat");

    // Both archives cut short, as by a scratched disc or a broken download.
    for (const char* archive : {"msg.arc", "dat.arc"}) {
        const std::string whole = platform::testing::ReadText(folder.game() / archive);
        platform::testing::WriteText(folder.game() / archive, whole.substr(0, 12));
    }
    CloseAt close(backend, 1500);
    CGameApp game;
    PlayTwoSeconds(game, folder.game());

    EXPECT_FALSE(game.IsArchiveOpen(CGameApp::kScriptArchive));
    EXPECT_FALSE(game.IsArchiveOpen(CGameApp::kDataArchive));
    EXPECT_FALSE(backend.window().IsCreated()) << "the game ran to its end";
    EXPECT_EQ(platform::testing::ReadText(folder.game() / "sys" / "kidoku.dat"), kidoku);
    EXPECT_EQ(platform::testing::ReadText(folder.game() / "sys" / "option.dat"), options);
}

}  // namespace
