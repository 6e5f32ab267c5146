/*
 * Tests one sound channel inside a running application, from the level arithmetic to what comes
 * out of the audio output. Each test body runs within the application's run, where the task list
 * and the sound device exist. A frame moves the clock and then runs the channel's task, while a
 * wait moves only the clock, so the sound plays on at the level of the last update. The task is
 * linked only while a fade or a sweep is moving, and several tests check when it comes and goes.
 * Levels are read in up to three places: the channel's own values, the volume of the device buffer
 * and the loudness heard.
 */
#include "scene/sound_process.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/task_manager.h"
#include "platform/headless/headless_backend.h"
#include "tests/engine/sound_fixtures.h"
#include "tests/engine/test_app.h"
#include "tests/scene/heard_level.h"
#include "velmora_scene/scene_texts.h"

namespace {

using engine_testing::TestApp;
using sound_fixtures::Bytes;

constexpr double kToneAmplitude = 16000;
constexpr int kSilent = CSoundProcess::kSilent;

// A channel of the game inside a running application (its task list, its sound device), over
// a sound archive in memory holding a steady 441 Hz tone, whole and streamed.
class SoundProcessTest : public ::testing::Test {
protected:
    SoundProcessTest() {
        // Six seconds are enough for every test that plays the tone to end before the sound does.
        files_["tone.wav"] = sound_fixtures::ToneWav(44100, 2, 16, 6000, 441, kToneAmplitude);
        files_["tone.ogg"] = sound_fixtures::ToneOgg(44100, 2, 6000, 441, kToneAmplitude);
        files_["melody.ogg"] = sound_fixtures::MelodyOgg(44100, 2, 3000);
    }

    void Run(const std::function<void(CSoundProcess&)>& body) {
        TestApp app;
        app.body = [&] {
            app_ = &app;
            // The channel is made inside the body, so it is gone again before the application and
            // its task list are.
            CSoundProcess channel;
            channel.SetReader([this](std::string_view name, std::vector<uint8_t>& bytes) {
                const auto it = files_.find(std::string(name));
                if (it == files_.end())
                    return false;
                bytes = it->second;
                return true;
            });
            body(channel);
        };
        app.Run(1024, 768, CQLMApp::kCapsSystemMemory, 0, 0, 1024, 768);
    }

    // Time passes and the channels' task runs its phase, as a frame of the game does.
    void Frame(uint32_t ms) {
        // The order matters: the task sees the new time only if the clock has moved before the
        // phase runs.
        backend_.clock().Advance(ms);
        app_->GetTaskList().RunPhase(0);
    }
    void Wait(uint32_t ms) { backend_.clock().Advance(ms); }
    bool TaskRuns(const CSoundProcess& channel) {
        return app_->GetTaskList().IsLinked(&channel) != 0;
    }
    static int DeviceVolume(CSoundProcess& channel) {
        return channel.Buffer().GetBuffer()->GetVolume();
    }

    // The tone's level over the last 100 ms on one side (0 left, 1 right).
    int Heard(int side = 0) {
        return scene_test::HeardLevel(backend_.audio().Output(), side, kToneAmplitude);
    }

    // Being a member, the backend is installed before the test body starts an application on it.
    platform::headless::HeadlessBackend& backend_ = platform::headless::InstallHeadless();
    std::map<std::string, Bytes> files_;
    TestApp* app_ = nullptr;
};

// A level L stands for the fraction (L + 10000) / 10000, and the product is turned back the same
// way. Two levels of -5000 give 0.5 * 0.5 = 0.25, which is -7500; two of -2000 give 0.8 * 0.8 =
// 0.64, which is -3600. The fourth factor, the fade level, stays full here.
TEST_F(SoundProcessTest, TheFourLevelsMultiplyAsFractionsOfFullVolume) {
    struct Row {
        const char* meaning;
        int a, b, c;
        int expected;
        bool measured;  // loud enough for the 16-bit output to show it exactly
    } rows[] = {
        {"all full", 0, 0, 0, 0, true},
        {"master at -5000", -5000, 0, 0, -5000, true},
        {"master and category at -5000", -5000, -5000, 0, -7500, true},
        {"one percent of master", -9999, 0, 0, -9900, false},
        {"the channel's own level silent", 0, 0, -10000, -10000, true},
        {"the channel's own level at -2000", 0, -2000, -2000, -3600, true},
        {"levels beyond the range are clamped", 500, -20000, 0, -10000, true},
    };
    Run([&](CSoundProcess& channel) {
        ASSERT_EQ(channel.Load("tone.wav", 1), 1);
        // The sound is started before the rows, so each new level has to reach a buffer that is
        // already playing.
        channel.Play(0);
        for (const Row& row : rows) {
            channel.SetVolumeA(row.a);
            channel.SetVolumeB(row.b);
            channel.SetVolumeC(row.c);
            // The row at -9999 expects -9900, one percent, where the plain product would give
            // -9999. In the last row 500 counts as 0 and -20000 as -10000, and a single silent
            // factor silences the whole.
            EXPECT_EQ(channel.ComputeVolume(), row.expected) << row.meaning;
            EXPECT_EQ(DeviceVolume(channel), row.expected) << row.meaning;
            // Longer than the 100 ms that are measured, so nothing of the level before is left in
            // the window.
            Wait(150);
            if (row.measured) {
                EXPECT_NEAR(Heard(), row.expected, 30) << row.meaning;
            }
        }
    });
}

TEST_F(SoundProcessTest, AFadeInFromSilenceIsHalfwayAtHalfTimeAndThenEndsItsTask) {
    Run([&](CSoundProcess& channel) {
        ASSERT_EQ(channel.Load("tone.wav", 1), 1);
        EXPECT_FALSE(TaskRuns(channel)) << "no task while nothing moves";
        // The fade is started before the sound, so not even the first moment is heard at full
        // volume.
        EXPECT_EQ(channel.FadeIn(1000, 1), 1);
        EXPECT_EQ(DeviceVolume(channel), kSilent) << "silent at once";
        channel.Play(0);
        EXPECT_TRUE(TaskRuns(channel));
        EXPECT_EQ(channel.GetName(), std::string(scene_texts::kLabelSoundProcess) + "tone.wav");
        Frame(500);
        EXPECT_EQ(channel.FadeLevel(), -5000);
        EXPECT_EQ(DeviceVolume(channel), -5000);
        Wait(100);
        // 100 ms further on the buffer still plays at the level of the last update.
        EXPECT_NEAR(Heard(), -5000, 20);
        // The wait counts towards the fade too: 500 + 100 + 400 are its 1000 ms.
        Frame(400);
        EXPECT_EQ(channel.FadeLevel(), 0);
        EXPECT_FALSE(channel.IsFading());
        EXPECT_FALSE(TaskRuns(channel));
        Wait(100);
        EXPECT_NEAR(Heard(), 0, 20);
    });
}

TEST_F(SoundProcessTest, ASweepMovesTheChannelsOwnLevelAndOutlastsAShorterFade) {
    Run([&](CSoundProcess& channel) {
        ASSERT_EQ(channel.Load("tone.wav", 1), 1);
        channel.Play(0);
        channel.SetVolumeC(-2000);
        channel.SweepVolume(1000, -6000);
        Frame(500);
        // Half way from -2000 to -6000.
        EXPECT_EQ(channel.VolumeC(), -4000);
        Frame(500);
        EXPECT_EQ(channel.VolumeC(), -6000);
        EXPECT_FALSE(TaskRuns(channel));

        // A fade of 500 ms with a sweep of 2000 ms: the task stays until the sweep is over.
        channel.FadeIn(500, 1);
        channel.SweepVolume(2000, 0);
        Frame(600);
        EXPECT_FALSE(channel.IsFading());
        EXPECT_TRUE(TaskRuns(channel));
        // With the 600 ms before, this makes the 2000 of the sweep, after which nothing keeps the
        // task.
        Frame(1400);
        EXPECT_EQ(channel.VolumeC(), 0);
        EXPECT_FALSE(TaskRuns(channel));
    });
}

TEST_F(SoundProcessTest, FadesOfNoLengthEndAtTheFirstUpdate) {
    Run([&](CSoundProcess& channel) {
        ASSERT_EQ(channel.Load("tone.wav", 1), 1);
        channel.Play(0);
        channel.FadeOut(0, 0);
        Frame(33);
        EXPECT_EQ(channel.FadeLevel(), kSilent);
        EXPECT_EQ(DeviceVolume(channel), kSilent);
        EXPECT_EQ(channel.IsPlaying(), 1) << "a fade-out alone keeps the sound running";

        // A negative length is no length: the fade does not wait for the clock to wrap.
        channel.FadeIn(-500, 0);
        Frame(33);
        EXPECT_EQ(channel.FadeLevel(), 0);
        channel.SweepVolume(-1, -3000);
        Frame(33);
        EXPECT_EQ(channel.VolumeC(), -3000);

        channel.FadeOutAndStop(0, 1);
        Frame(33);
        EXPECT_EQ(channel.IsPlaying(), 0);
        // Stopping after a fade leaves the channel paused, which is why a later Play can go on
        // from the same place.
        EXPECT_EQ(channel.IsPaused(), 1);
        EXPECT_FALSE(TaskRuns(channel));

        // A loaded game's channel that was fading out comes back silent.
        channel.MarkFadedOut();
        // Replay starts the sound but leaves the fade level at silence, whereas Play after a
        // fade-out and stop brings the level back.
        channel.Replay();
        EXPECT_EQ(channel.IsPlaying(), 1);
        EXPECT_EQ(DeviceVolume(channel), kSilent);
    });
}

TEST_F(SoundProcessTest, AFadeOutFromTheCurrentLevelStartsWhereTheSoundIs) {
    Run([&](CSoundProcess& channel) {
        ASSERT_EQ(channel.Load("tone.wav", 1), 1);
        // A level below full at the start would expose a fade that first jumped to some other
        // volume.
        channel.SetVolumeA(-3000);
        channel.Play(0);
        channel.FadeOut(1000, 1);
        EXPECT_EQ(DeviceVolume(channel), -3000);
        // A frame in which no time passes runs the first update alone.
        Frame(0);
        EXPECT_EQ(DeviceVolume(channel), -3000) << "no step down at the start of the fade";
        Frame(500);
        // Half the fade level: A and F at -3000 and -5000 multiply to -6500.
        EXPECT_EQ(DeviceVolume(channel), -6500);
        Frame(500);
        EXPECT_EQ(DeviceVolume(channel), kSilent);
    });
}

TEST_F(SoundProcessTest, AStoppedOrPausedChannelComesBackAtItsLevelWhereItStopped) {
    Run([&](CSoundProcess& channel) {
        ASSERT_EQ(channel.LoadStream("melody.ogg"), 1);
        channel.Play(0);
        Wait(700);
        channel.FadeOutAndStop(200, 1);
        Frame(100);
        Frame(100);
        ASSERT_EQ(channel.IsPlaying(), 0);
        uint32_t stoppedAt = 0, write = 0;
        channel.Buffer().GetBuffer()->GetCurrentPosition(&stoppedAt, &write);
        EXPECT_GT(stoppedAt, 0u) << "a stop is a pause: the position stays";
        // Time goes by while the channel is stopped; the position compared below must not have
        // moved with it.
        Wait(300);
        channel.Play(0);
        EXPECT_EQ(DeviceVolume(channel), 0) << "heard again after the fade-out and stop";
        uint32_t resumedAt = 0;
        channel.Buffer().GetBuffer()->GetCurrentPosition(&resumedAt, &write);
        EXPECT_EQ(resumedAt, stoppedAt);

        // A fade-out to silence, a pause and a resume: the resume is heard too.
        channel.FadeOut(0, 0);
        Frame(33);
        channel.TogglePause();
        EXPECT_EQ(channel.IsPaused(), 1);
        // The fade-out left the fade level at silence, so it is put back to full while the channel
        // is still paused.
        channel.SetFadeVolume(0);
        channel.TogglePause();
        EXPECT_EQ(channel.IsPaused(), 0);
        EXPECT_EQ(DeviceVolume(channel), 0);
    });
}

TEST_F(SoundProcessTest, PanIsClampedAndMovesTheSoundToOneSide) {
    Run([&](CSoundProcess& channel) {
        EXPECT_EQ(channel.SetPan(5000), 0) << "no sound to pan";
        ASSERT_EQ(channel.Load("tone.wav", 1), 1);
        channel.Play(0);
        EXPECT_EQ(channel.SetPan(12000), 1);
        EXPECT_EQ(channel.Pan(), 10000);
        Wait(150);
        // At full pan the other side is completely silent, not just quieter.
        EXPECT_EQ(Heard(0), kSilent);
        EXPECT_NEAR(Heard(1), 0, 20);
        channel.SetPan(-12000);
        EXPECT_EQ(channel.Pan(), -10000);
    });
}

TEST_F(SoundProcessTest, AFailedReadKeepsTheSoundAndReportsFailure) {
    Run([&](CSoundProcess& channel) {
        EXPECT_EQ(channel.Play(0), 0) << "an empty channel does nothing";
        EXPECT_EQ(channel.FadeIn(100, 1), 0);
        ASSERT_EQ(channel.Load("tone.wav", 1), 1);
        channel.Play(0);
        // The read fails before the old sound is given up, so that sound plays on under its old
        // name.
        EXPECT_EQ(channel.Load("missing.wav", 1), 0);
        EXPECT_EQ(channel.FileName(), "tone.wav");
        EXPECT_EQ(channel.IsPlaying(), 1);
        // These bytes can be read but are no sound. The failure comes later than that of a missing
        // file, when the old sound is already gone.
        files_["broken.wav"] = Bytes(100, 7);
        EXPECT_EQ(channel.Load("broken.wav", 1), 0);
        EXPECT_FALSE(channel.HasSound()) << "a sound that cannot be made leaves the channel empty";
    });
}

TEST_F(SoundProcessTest, AResetEndsTheSweepAndANewFadeInTheSamePhaseRuns) {
    Run([&](CSoundProcess& channel) {
        ASSERT_EQ(channel.Load("tone.wav", 1), 1);
        // This sweep is under way when the reset comes, and no phase runs until the frame further
        // down.
        channel.SweepVolume(1000, -8000);
        channel.Reset();
        EXPECT_FALSE(channel.IsSweeping());
        ASSERT_EQ(channel.Load("tone.wav", 1), 1);
        channel.SetVolumeC(-1000);
        // The reset asked the task to leave; the fade started now keeps it.
        channel.FadeIn(1000, 1);
        channel.Play(0);
        // The first phase since the reset. If the request to leave still stood, the task would go
        // here and the fade would never reach -5000.
        Frame(500);
        EXPECT_TRUE(TaskRuns(channel));
        EXPECT_EQ(channel.FadeLevel(), -5000);
        // Had the sweep survived, it would have pulled this level towards -8000.
        EXPECT_EQ(channel.VolumeC(), -1000) << "the old sweep is gone";
    });
}

}  // namespace
