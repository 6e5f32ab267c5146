// A script that fails the same way over and over, as a broken loop in a game's data would: the
// player sees one box, the log keeps one line per failure, and the game still answers its close
// box.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "game/game_app.h"
#include "game/game_entry.h"
#include "platform/headless/headless_backend.h"
#include "scene/game_main.h"
#include "tests/e2e/play_start.h"
#include "tests/game/game_folder.h"
#include "tests/screens/dialog_answer.h"
#include "velmora_game/game_texts.h"
#include "velmora_game/script_texts.h"

namespace {

using game_testing::GameFolder;

// Plays "loop.txt" for a few frames, then presses the close box and runs until the game ends.
class LoopGame : public CGameApp {
public:
    explicit LoopGame(platform::headless::HeadlessBackend& backend) : backend_(backend) {}
    int Main() override {
        if (!StartGame())
            return 0;
        e2e::StartPlayAfterFade(*this, "loop.txt");
        for (int frame = 0; frame < 3; ++frame)
            StepFrame();
        boxesBeforeClose = backend_.dialogs().Boxes().size();
        backend_.window().PushClose();
        StepFrame();
        endedByClose = !screens_testing::AnswerTheDialog(*this, backend_, CYesNoManager::kYes);
        EndGame();
        return 0;
    }
    size_t boxesBeforeClose = 0;
    bool endedByClose = false;

private:
    platform::headless::HeadlessBackend& backend_;
};

TEST(ScriptFailuresTest, AFailingLoopShowsOneBoxLogsEachFailureOnceAndStaysResponsive) {
    auto& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    // The call fills the stack and is then refused every time round; the jumps go to a file
    // that is not there and to a label that is not there.
    folder.archives["msg.arc"]["loop.txt"] = game_testing::ToBytes(
        "[top]\r\n<JumpR top>\r\n<Jump absent.txt, x>\r\n<Jump missing>\r\n<Jump top>\r\n");
    folder.Write();

    LoopGame game(backend);
    e2e::RunIn(folder, game);

    ASSERT_EQ(game.boxesBeforeClose, 1u);
    EXPECT_EQ(backend.dialogs().Boxes()[0].text, script_texts::kCallStackFull);
    EXPECT_TRUE(game.endedByClose);
    EXPECT_EQ(backend.dialogs().Boxes().size(), 1u) << "the quit question is no box";

    const std::string log = platform::testing::ReadText(folder.game() / "GameErrorLog.txt");
    const auto lines = std::count(log.begin(), log.end(), '\n');
    EXPECT_GE(lines, 3) << log;
    EXPECT_LE(lines, 4) << log;
}

}  // namespace
