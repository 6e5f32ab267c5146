#include "screens/backlog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/alpha_plane.h"
#include "engine/bmp_codec.h"
#include "engine/task_manager.h"
#include "game/game_app.h"
#include "game/game_entry.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "presentation/message_text.h"
#include "presentation/transitions.h"
#include "scene/backlog_store.h"
#include "scene/game_main.h"
#include "scene/sound_process.h"
#include "screens/yes_no_dialog.h"
#include "tests/e2e/play_start.h"
#include "tests/engine/sound_fixtures.h"
#include "tests/game/game_folder.h"
#include "tests/screens/dialog_answer.h"

namespace {

using game_testing::GameFolder;
using platform::headless::HeadlessBackend;

constexpr int kScrollUp4Y = 60;
constexpr int kScrollDown1Y = 649;
constexpr int kScrollDown4Y = 682;
constexpr int kWheelNotch = 120;

// A play of a one-line script with the backlog filled by the test, so that every entry's text,
// lines and voices are known.
class BacklogGame : public CGameApp {
public:
    explicit BacklogGame(HeadlessBackend& backend) : backend_(backend) {}

    int Main() override {
        if (StartGame() && e2e::StartPlayAfterFade(*this, "main.txt"))
            body(*this);
        EndGame();
        return 0;
    }

    // An entry of `lines` lines of text spoken by `speaker`, with `voices` as its voices.
    void Push(int lines, std::string_view speaker = {},
              std::initializer_list<std::string_view> voices = {}) {
        BacklogStore& store = GetScene().GetBacklog();
        int n = 0;
        for (std::string_view voice : voices)
            store.SetVoice(n++, voice);
        MessageBuffer buffer;
        std::string text = "line";
        for (int line = 1; line < lines; ++line)
            text += "\r\nline";
        GetMessageText().Append(buffer, text, message::kMaxGlyphs);
        platform::CopyBounded(buffer.speaker, speaker);
        store.Push(buffer, GetMessageText());
        store.ClearVoices();
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            StepFrame();
    }
    // Opens the backlog as the play's backlog command does and runs until its fade-in ended.
    bool OpenBacklog() {
        if (!GetScene().Play().OpenBacklog())
            return false;
        for (int frame = 0; frame < 60; ++frame) {
            StepFrame();
            if (GetHistory().IsOpen() && GetHistory().m_state == CHistory::kRunning &&
                !GetUpdateCross().IsRunning())
                return true;
        }
        return false;
    }
    // Runs until the scene runs again; false when it did not within a second of frames.
    bool RunUntilTheSceneRuns() {
        for (int frame = 0; frame < 60; ++frame) {
            if (GetTaskList().IsLinked(&GetScene()))
                return true;
            StepFrame();
        }
        return false;
    }
    // The game takes one window message a frame.
    void Key(uint32_t key) {
        backend_.window().PushKey(key, true);
        Frames(1);
        backend_.window().PushKey(key, false);
        Frames(1);
    }
    void Wheel(int delta) {
        backend_.window().PushWheel(delta, 500, 400);
        Frames(1);
    }
    void Move(int x, int y) {
        backend_.window().PushMouseMove(x, y);
        Frames(1);
    }
    void Press(int x, int y) {
        backend_.window().PushMouseButton(platform::WM_LBUTTONDOWN, x, y);
        Frames(1);
    }
    void Release(int x, int y) {
        backend_.window().PushMouseButton(platform::WM_LBUTTONUP, x, y);
        Frames(1);
    }
    void Click(int x, int y) {
        Move(x, y);
        Press(x, y);
        Release(x, y);
    }
    void RightClick() {
        backend_.window().PushMouseButton(platform::WM_RBUTTONDOWN, 500, 400);
        Frames(1);
        backend_.window().PushMouseButton(platform::WM_RBUTTONUP, 500, 400);
        Frames(1);
    }

    std::function<void(BacklogGame&)> body;

private:
    HeadlessBackend& backend_;
};

void Play(GameFolder& folder, HeadlessBackend& backend,
          const std::function<void(BacklogGame&)>& body) {
    folder.Write();
    BacklogGame game(backend);
    game.body = body;
    const auto oldDir = std::filesystem::current_path();
    std::filesystem::current_path(folder.game());
    RunGame(game);
    std::filesystem::current_path(oldDir);
}

TEST(Backlog, AnEmptyBacklogDoesNotOpen) {
    auto& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    Play(folder, backend, [](BacklogGame& game) {
        EXPECT_EQ(game.GetHistory().GetEntryCount(), 0);
        EXPECT_EQ(game.GetHistory().Open(&game.GetScene(),
                                         CScreenTask::CallbackOf(&CGameMain::OnChildDone)),
                  0);
        EXPECT_FALSE(game.GetHistory().IsOpen());
    });
}

// Page Down and the wheel first show the empty page past the newest entry and close the screen
// only from there; the scroll buttons stop at that page and never close it.
TEST(Backlog, OnlyPageDownAndTheWheelCloseAndOnlyFromTheEmptyPage) {
    const struct {
        const char* name;
        std::function<void(BacklogGame&)> down;
        bool closes;
    } cases[] = {
        {"Page Down", [](BacklogGame& g) { g.Key(platform::VK_NEXT); }, true},
        {"wheel towards the player", [](BacklogGame& g) { g.Wheel(-kWheelNotch); }, true},
        {"scroll down 1",
         [](BacklogGame& g) { g.Click(CHistory::kButtonX + 5, kScrollDown1Y + 5); }, false},
        {"scroll down 4",
         [](BacklogGame& g) { g.Click(CHistory::kButtonX + 5, kScrollDown4Y + 5); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& backend = platform::headless::InstallHeadless();
        GameFolder folder;
        Play(folder, backend, [&](BacklogGame& game) {
            for (int n = 0; n < 6; ++n)
                game.Push(1);
            ASSERT_TRUE(game.OpenBacklog());
            CHistory& history = game.GetHistory();
            EXPECT_EQ(history.m_count, 6);
            EXPECT_EQ(history.m_top, 5) << "only the newest entry shows";
            EXPECT_EQ(history.m_entries[0].y, CHistory::kFirstEntryY);
            EXPECT_EQ(history.m_entries[1].h, 0);

            c.down(game);
            game.Frames(2);
            EXPECT_EQ(history.m_top, 6) << "the empty page past the newest entry";
            EXPECT_EQ(history.m_entries[0].h, 0);
            EXPECT_EQ(history.m_state, CHistory::kRunning);

            c.down(game);
            game.Frames(2);
            if (c.closes) {
                EXPECT_TRUE(game.RunUntilTheSceneRuns());
                EXPECT_FALSE(history.IsOpen());
            } else {
                EXPECT_EQ(history.m_top, 6);
                EXPECT_EQ(history.m_state, CHistory::kRunning);
                EXPECT_TRUE(history.IsOpen());
            }
        });
    }
}

TEST(Backlog, ScrollingUpShowsOlderEntriesAboveAndStopsAtTheOldest) {
    auto& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    Play(folder, backend, [](BacklogGame& game) {
        for (int n = 0; n < 7; ++n)
            game.Push(1, "name");
        ASSERT_TRUE(game.OpenBacklog());
        CHistory& history = game.GetHistory();
        game.Key(platform::VK_PRIOR);
        EXPECT_EQ(history.m_top, 5);
        game.Wheel(kWheelNotch);
        EXPECT_EQ(history.m_top, 4);
        EXPECT_EQ(history.m_entries[2].y, history.m_entries[1].y + history.m_entries[1].h);
        EXPECT_EQ(history.m_entries[1].h, 25 + 32 + 3 * 18) << "one tall line, three short";
        game.Click(CHistory::kButtonX + 5, kScrollUp4Y + 5);
        EXPECT_EQ(history.m_top, 0);
        game.Key(platform::VK_PRIOR);
        EXPECT_EQ(history.m_top, 0);
        EXPECT_EQ(history.m_entries[4].w, CHistory::kEntryWidth) << "five entries at most";
        EXPECT_EQ(history.m_entries[5].w, 0);
    });
}

// The fifth entry of a full page is cut at its last line that still ends by y 737: four
// entries of three lines leave it at y 648, where its second line ends exactly at 737.
TEST(Backlog, AnEntryIsCutAtItsLastLineThatEndsBy737) {
    auto& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    Play(folder, backend, [](BacklogGame& game) {
        for (int n = 0; n < 4; ++n)
            game.Push(3);
        game.Push(4);
        ASSERT_TRUE(game.OpenBacklog());
        CHistory& history = game.GetHistory();
        for (int n = 0; n < 4; ++n)
            game.Key(platform::VK_PRIOR);
        ASSERT_EQ(history.m_top, 0);
        EXPECT_EQ(history.m_entries[3].h, 25 + 3 * 32 + 18);
        EXPECT_EQ(history.m_entries[4].y, 648);
        EXPECT_EQ(history.m_entries[4].h, 25 + 2 * 32);
        EXPECT_LE(history.m_entries[4].y + history.m_entries[4].h, CHistory::kTextBottom);
    });
}

TEST(Backlog, TheThumbFollowsTheMouseAndTheTextIsLaidOutOnlyWhenThePageChanges) {
    auto& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    Play(folder, backend, [](BacklogGame& game) {
        for (int n = 0; n < 11; ++n)
            game.Push(1);
        ASSERT_TRUE(game.OpenBacklog());
        CHistory& history = game.GetHistory();
        const int x = CHistory::kButtonX + 10;
        const int thumbY = CHistory::kTrackY + 10 * CHistory::kThumbTravel / 11;
        game.Move(x, thumbY + 5);
        game.Press(x, thumbY + 5);
        EXPECT_EQ(history.m_dragging, 1);
        // Halfway down the track: v = 130 + 236 - 130 + 43 / 2 ... the entry under the middle.
        game.Move(x, CHistory::kTrackY + 236);
        EXPECT_EQ(history.m_top, (236 + 21) * 11 / CHistory::kThumbTravel);
        EXPECT_EQ(history.m_thumbActive, 1);

        // Held still, the page stays as it is: a mark in the text layer outlives the frames.
        history.m_textLayer.GetAlphaPlane()->GetRow(0)[0] = 77;
        game.Frames(5);
        EXPECT_EQ(history.m_textLayer.GetAlphaPlane()->GetRow(0)[0], 77);
        // Dragged off the track, the thumb still follows, down to the empty page.
        game.Move(x - 300, 760);
        EXPECT_EQ(history.m_top, 11);
        EXPECT_EQ(history.m_textLayer.GetAlphaPlane()->GetRow(0)[0], 0) << "laid out again";
        EXPECT_EQ(history.m_state, CHistory::kRunning) << "the thumb never closes the screen";

        game.Release(x - 300, 760);
        EXPECT_EQ(history.m_dragging, 0);
        game.Move(x - 300, 100);
        EXPECT_EQ(history.m_top, 11);
        EXPECT_EQ(history.m_thumbActive, 0);
    });
}

TEST(Backlog, TheVoiceButtonPlaysTheEntrysVoicesAgainUntilTheScreenCloses) {
    auto& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    folder.archives["snd.arc"]["v1.wav"] = sound_fixtures::ToneWav(22050, 1, 16, 3000);
    folder.archives["snd.arc"]["v2.wav"] = sound_fixtures::ToneWav(22050, 1, 16, 3000);
    Play(folder, backend, [](BacklogGame& game) {
        game.Push(1, "ai", {"v1.wav", "", "v2.wav"});
        game.Push(1, "ai");
        CSoundProcess& lineVoice = game.GetScene().Play().sound.Channel(4);
        ASSERT_EQ(lineVoice.Load("v1.wav", 1), 1);
        lineVoice.Play(0);
        ASSERT_TRUE(game.OpenBacklog());
        EXPECT_EQ(lineVoice.IsPlaying(), 0) << "the line's own voice stops as the backlog opens";
        CHistory& history = game.GetHistory();
        EXPECT_EQ(history.m_entries[0].voiceX, 0) << "the newest entry has no voice";
        game.Key(platform::VK_PRIOR);
        const BacklogLine& voiced = history.m_entries[0];
        ASSERT_EQ(voiced.voiceX, 66);
        ASSERT_EQ(voiced.voiceY, CHistory::kFirstEntryY + 20);
        CGameMain& scene = game.GetScene();

        game.Click(voiced.voiceX + 12, voiced.voiceY + 12);
        EXPECT_EQ(scene.IsSystemSoundPlaying(4), 1);
        EXPECT_EQ(scene.IsSystemSoundPlaying(5), 0) << "an empty name plays nothing";
        EXPECT_EQ(scene.IsSystemSoundPlaying(6), 1);

        game.RightClick();
        EXPECT_EQ(scene.IsSystemSoundPlaying(4), 0);
        EXPECT_EQ(scene.IsSystemSoundPlaying(6), 0);
        EXPECT_TRUE(game.RunUntilTheSceneRuns());
    });
}

// The screen opens over a still of the scene with its own background on it, takes the scene's
// foreground out and, closed, fades back to the scene in 255 ms, lets its pictures go and
// leaves the play's text engine as the window had it.
TEST(Backlog, OpenedFromTheSceneItFadesBackToIt) {
    auto& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    // Blue and opaque over its top band, clear below it.
    std::vector<uint8_t> bgr(size_t{1024} * 768 * 3);
    std::vector<uint8_t> alpha(size_t{1024} * 768);
    for (size_t i = 0; i < alpha.size(); ++i) {
        bgr[i * 3] = 200;
        alpha[i] = i < size_t{1024} * 60 ? 255 : 0;
    }
    folder.archives["gra.arc"]["Backlog_BG.BMP"] = EncodeBmp(
        BmpVariant::k24WithAlphaPlane, 1024, 768, bgr.data(), 1024 * 3, alpha.data(), 1024);
    Play(folder, backend, [&](BacklogGame& game) {
        game.Push(2, "ai");
        // The play's window is centred; the backlog lays out left-aligned.
        game.GetScene().Play().windows.CurrentBlock().font.alignment = 1;
        game.GetScene().RestoreWindowFont();
        ASSERT_TRUE(game.OpenBacklog());
        CHistory& history = game.GetHistory();
        EXPECT_FALSE(game.GetTaskList().IsLinked(&game.GetScene()));
        EXPECT_TRUE(history.m_backdrop.GetDDSurface());
        game.Frames(1);
        const uint32_t shown = backend.presenter().LastFrame().Rgb(500, 20);
        EXPECT_EQ(shown & 0xFF, 200u) << "the backlog's background over the scene";
        EXPECT_NE(backend.presenter().LastFrame().Rgb(500, 300) & 0xFF, 200u)
            << "the scene where the background is clear";

        game.RightClick();
        ASSERT_EQ(history.m_state, CHistory::kFinishing);
        const uint32_t start = backend.clock().NowMs();
        ASSERT_TRUE(game.RunUntilTheSceneRuns());
        EXPECT_GE(backend.clock().NowMs() - start, 255u);
        EXPECT_LE(backend.clock().NowMs() - start, 300u);
        EXPECT_FALSE(history.IsOpen());
        EXPECT_FALSE(history.m_backdrop.GetDDSurface());
        EXPECT_FALSE(history.m_textLayer.GetDDSurface());
        EXPECT_EQ(game.GetMessageText().GetAlign(), 1) << "the window's own alignment again";
        game.Frames(2);
        EXPECT_NE(backend.presenter().LastFrame().Rgb(500, 20) & 0xFF, 200u);
    });
}

// Once the ring has wrapped, the oldest entry shown is the one after the slot being written,
// and a page runs on from the ring's last slot to its first.
TEST(Backlog, AWrappedRingShowsItsEntriesOldestFirst) {
    auto& backend = platform::headless::InstallHeadless();
    GameFolder folder;
    Play(folder, backend, [](BacklogGame& game) {
        for (int n = 0; n < 120; ++n) {
            const std::string voice = "v" + std::to_string(n) + ".wav";
            game.Push(1, {}, {voice});
        }
        ASSERT_TRUE(game.OpenBacklog());
        CHistory& history = game.GetHistory();
        const auto voiceOf = [&](int shown) {
            return std::string(history.m_entries[static_cast<size_t>(shown)].voices[0].data());
        };
        EXPECT_EQ(history.m_count, 99);
        EXPECT_EQ(voiceOf(0), "v119.wav") << "the newest";

        // On the track: the thumb's middle at the mouse, v = 503 + 2 - 130, entry 375 x 99 / 473.
        const int x = CHistory::kButtonX + 10;
        game.Move(x, 503);
        game.Press(x, 503);
        game.Release(x, 503);
        ASSERT_EQ(history.m_top, 78);
        EXPECT_EQ(voiceOf(0), "v99.wav") << "the ring's last slot";
        EXPECT_EQ(voiceOf(1), "v100.wav") << "then its first";

        game.Move(x, CHistory::kTrackY);
        game.Press(x, CHistory::kTrackY);
        game.Release(x, CHistory::kTrackY);
        ASSERT_EQ(history.m_top, 0);
        EXPECT_EQ(voiceOf(0), "v21.wav") << "the oldest of the 99 kept";
    });
}

// The question to return to the title, asked over the backlog, is taken by the backlog once
// the dialog is gone: yes ends the play and the backlog with it, no leaves both as they were.
TEST(Backlog, TheTitleQuestionAnsweredOverTheBacklog) {
    for (const int answer : {CYesNoManager::kNo, CYesNoManager::kYes}) {
        SCOPED_TRACE(answer);
        auto& backend = platform::headless::InstallHeadless();
        GameFolder folder;
        Play(folder, backend, [&](BacklogGame& game) {
            game.Push(1);
            ASSERT_TRUE(game.OpenBacklog());
            ASSERT_EQ(game.GetScene().AskTitleReturn(), 1);
            ASSERT_TRUE(screens_testing::AnswerTheDialog(game, backend, answer));
            game.Frames(2);
            EXPECT_EQ(game.GetScene().Play().advance.titleReturnPending, 0);
            EXPECT_EQ(game.GetHistory().IsOpen(), answer == CYesNoManager::kNo);
            EXPECT_FALSE(game.GetTaskList().IsLinked(&game.GetScene()));
        });
    }
}

}  // namespace
