/*
 * Runs the sound commands as script tags and checks both places where each one leaves its effect:
 * the live channel that makes the sound, and the record that describes it for a saved game. The
 * two may differ for a while, since a record takes the final state at once while the channel is
 * still fading or sweeping. In the fixture no task runs, so a fade moves only when a test advances
 * the clock and then updates the channel itself. The last two tests run a whole play instead,
 * where frames do that work, and one of them measures the level in the audio output.
 */
#include "scene/sound_commands.h"
#include "scene/script_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/qlm_window.h"
#include "engine/sound_manager.h"
#include "tests/engine/sound_fixtures.h"
#include "tests/scene/heard_level.h"
#include "tests/scene/scene_fixture.h"
#include "velmora_scene/scene_texts.h"

namespace {

using scene_test::PlayFixture;
using scene_test::SceneFixture;
using sound_fixtures::Bytes;

// Levels run from 0, full volume, down to this value, -10000.
constexpr int kSilent = CSoundProcess::kSilent;
// The test tones and the measurement share this peak, so a tone played at full volume measures as
// level 0.
constexpr double kAmplitude = 10000;

// The reader keeps a reference to the map and no copy: the map must outlive every load, a
// temporary must not be passed, and entries added later are found too.
game::ArchiveReader SoundReader(const std::map<std::string, Bytes>& files) {
    return [&files](std::string_view name, std::vector<uint8_t>& bytes) {
        const auto it = files.find(std::string(name));
        if (it == files.end())
            return false;
        // The bytes are copied out, so the same entry can be loaded again and again.
        bytes = it->second;
        return true;
    };
}

// Music long enough to last every test, a short effect and a short voice, all steady tones.
std::map<std::string, Bytes> SoundFiles() {
    // The lengths in milliseconds matter to the tests: the effect's 300 are over after a wait of
    // 600, the voice's 1000 end within the frames of the play test, and the music's 8000 outlast
    // them all.
    return {
        {"bgm.ogg", sound_fixtures::ToneOgg(44100, 2, 8000, 441, kAmplitude)},
        {"se.wav", sound_fixtures::ToneWav(44100, 2, 16, 300, 441, kAmplitude)},
        {"voice.wav", sound_fixtures::ToneWav(44100, 2, 16, 1000, 441, kAmplitude)},
    };
}

// The sound commands over a scene without its task.
class SoundCommandsTest : public ::testing::Test {
protected:
    SoundCommandsTest() {
        // A fatal ASSERT returns from its function and cannot be used in a constructor, hence
        // EXPECT.
        EXPECT_EQ(manager_.Init(window_), 0);
        RegisterSoundCommands(scene.commands);
        // The sound part gets the address of the options, so a test can change scene.options later
        // and the next command sees it. Only the first text handed to the log is kept.
        scene.sound.Attach(&scene.options, [this](std::string_view message, std::string_view) {
            log.emplace_back(message);
        });
        scene.sound.SetReader(SoundReader(files_));
        scene.sound.Create();
    }

    int Exec(std::string_view tag) { return scene.Exec(tag); }
    CSoundProcess& Channel(int n) { return scene.sound.Channel(n); }
    SoundChannelRecord& Record(int n) { return scene.sound.Record(n); }
    void Advance(uint32_t ms) { scene.Backend().clock().Advance(ms); }
    // Time passes and the channel's fade moves, as its task would each frame.
    void Fade(int n, uint32_t ms) {
        // The clock has to move first, because the update works out the level from the time that
        // has passed.
        Advance(ms);
        Channel(n).UpdateFades();
    }

    SceneFixture scene;
    CQLMWindow window_;
    CSoundManager manager_;
    std::map<std::string, Bytes> files_ = SoundFiles();
    std::vector<std::string> log;
};

TEST_F(SoundCommandsTest, SoundPlayFadesInFromSilenceAndRecordsThePlay) {
    EXPECT_EQ(Exec("<SoundPlay 0, bgm.ogg, ON, 2000>"), 0);
    EXPECT_EQ(Channel(0).IsPlaying(), 1);
    EXPECT_EQ(Channel(0).FadeLevel(), kSilent);
    Fade(0, 1000);
    // After 1000 of 2000 ms the level is half way from -10000 to 0.
    EXPECT_EQ(Channel(0).FadeLevel(), -5000);
    EXPECT_EQ(platform::FieldText(Record(0).file), "bgm.ogg");
    EXPECT_EQ(Record(0).playing, 1);

    // Without a fade the sound is heard at once at its level.
    scene.options.seVolume = 9;
    Exec("<SoundPlay 2, se.wav>");
    EXPECT_EQ(Channel(2).FadeLevel(), 0);
    EXPECT_FALSE(Channel(2).IsFading());
    EXPECT_EQ(Channel(2).Buffer().GetBuffer()->GetVolume(), 0);
}

TEST_F(SoundCommandsTest, SoundPlayPlaysOnceWhileLoadLoopAndRunLoop) {
    Exec("<SoundPlay 2, se.wav>");
    // Twice the length of the effect, so a sound that plays once must have ended, and the same
    // wait further down can only find it playing if it loops.
    Advance(600);
    EXPECT_EQ(Channel(2).IsPlaying(), 0) << "SoundPlay plays once";

    Exec("<SoundLoad 2, se.wav>");
    Exec("<SoundLoop 2, ON>");
    EXPECT_EQ(Record(2).loop, 1);
    Exec("<SoundRun 2, Play>");
    Advance(600);
    EXPECT_EQ(Channel(2).IsPlaying(), 1) << "loaded, looped and run, it loops";

    // The music's record loops from the start of the play, so a loaded BGM runs in a loop.
    Exec("<SoundLoad 0, bgm.ogg>");
    Exec("<SoundLoopPos 0, 0>");
    Exec("<SoundRun 0, Play>");
    // No SoundLoop came before this run; the loop comes from the record alone.
    EXPECT_EQ(Channel(0).IsLooping(), 1);
    EXPECT_EQ(Record(0).loopPoint, 0);
    Exec("<SoundLoopPos 0, 4000>");
    EXPECT_EQ(Record(0).loopPoint, 4000);
    Exec("<SoundLoop 0, OFF>");
    EXPECT_EQ(Channel(0).LoopFlag(), 0);
    EXPECT_EQ(Record(0).loop, 0);
}

TEST_F(SoundCommandsTest, SoundRunStopsPausesAndResumes) {
    Exec("<SoundPlay 0, bgm.ogg>");
    Exec("<SoundRun 0, Pause>");
    EXPECT_EQ(Channel(0).IsPaused(), 1);
    EXPECT_EQ(Record(0).playing, 0);
    EXPECT_EQ(Record(0).paused, 1);
    // Pause is a toggle, while Play below only ever resumes.
    Exec("<SoundRun 0, Pause>");
    EXPECT_EQ(Channel(0).IsPaused(), 0) << "a second pause resumes";
    EXPECT_EQ(Channel(0).IsPlaying(), 1);
    EXPECT_EQ(Record(0).playing, 1);
    EXPECT_EQ(Record(0).paused, 0);

    Exec("<SoundRun 0, Pause>");
    Exec("<SoundRun 0, Play>");
    EXPECT_EQ(Channel(0).IsPlaying(), 1) << "Play resumes a paused channel";
    EXPECT_EQ(Record(0).playing, 1);
    EXPECT_EQ(Record(0).paused, 0);

    Exec("<SoundRun 0, Stop, ON, 1000>");
    // The record shows the stop and the coming silence at once, although the channel plays on
    // until its 1000 ms of fade are over.
    EXPECT_EQ(Record(0).playing, 0);
    EXPECT_EQ(Record(0).paused, 0);
    EXPECT_EQ(Record(0).silenced, 1);
    Fade(0, 500);
    EXPECT_EQ(Channel(0).IsPlaying(), 1) << "still fading";
    Fade(0, 500);
    EXPECT_EQ(Channel(0).IsPlaying(), 0);

    // Run again after the fade-out and stop: heard at its level, not at the silence it left.
    Exec("<SoundRun 0, Play>");
    EXPECT_EQ(Record(0).silenced, 0);
    EXPECT_EQ(Channel(0).Buffer().GetBuffer()->GetVolume(), Channel(0).ComputeVolume());
    // The comparison above would also hold if both levels were silent, so this check is needed to
    // prove that the sound is heard.
    EXPECT_GT(Channel(0).ComputeVolume(), kSilent);

    // A fade to silence, a pause and a run: heard again too.
    Exec("<SoundFade 0, Out, 0>");
    // Even a fade of length 0 takes effect only at an update, so one has to run before the pause.
    Fade(0, 33);
    EXPECT_EQ(Record(0).silenced, 1);
    Exec("<SoundRun 0, Pause>");
    Exec("<SoundRun 0, Play>");
    EXPECT_EQ(Channel(0).IsPlaying(), 1);
    EXPECT_EQ(Channel(0).Buffer().GetBuffer()->GetVolume(), Channel(0).ComputeVolume());
    EXPECT_GT(Channel(0).ComputeVolume(), kSilent);

    Exec("<SoundFade 0, In, 500>");
    // The mark goes as soon as the fade-in starts, not when it ends; a game saved in the middle of
    // it is not restored as silent.
    EXPECT_EQ(Record(0).silenced, 0);
    EXPECT_TRUE(Channel(0).IsFading());

    // A new sound faded in over a silenced, paused one: a saved game restarts it as it plays.
    Exec("<SoundFade 0, Out, 0>");
    Exec("<SoundRun 0, Pause>");
    // No update has run since the fade-out was asked for, so the new play has to clear a fade
    // still under way as well as the pause.
    Exec("<SoundPlay 0, bgm.ogg, ON, 500>");
    EXPECT_EQ(Record(0).silenced, 0);
    EXPECT_EQ(Record(0).paused, 0);
    EXPECT_EQ(Record(0).playing, 1);
}

TEST_F(SoundCommandsTest, AVoiceInSkipModeGoesToTheBacklogWithoutPlaying) {
    scene.options.skipMode = 1;
    Exec("<SoundPlay 4, voice.wav>");
    // The voice slots of the backlog count from channel 4: channel 4 is slot 0 and channel 6 is
    // slot 2.
    EXPECT_EQ(scene.sound.Backlog().CurrentVoice(0), "voice.wav");
    EXPECT_EQ(Channel(4).IsPlaying(), 0);
    EXPECT_EQ(scene.sound.bgmLowered, 0);
    // The record says what the script asked for, even though the channel stays quiet while
    // skipping.
    EXPECT_EQ(Record(4).playing, 1);

    scene.options.skipMode = 0;
    Exec("<SoundPlay 6, voice.wav>");
    EXPECT_EQ(scene.sound.Backlog().CurrentVoice(2), "voice.wav");
    EXPECT_EQ(Channel(6).IsPlaying(), 1);
    EXPECT_EQ(scene.sound.bgmLowered, 1);

    // Loading a voice lowers the music too; not when the player keeps it up.
    scene.sound.bgmLowered = 0;
    Exec("<SoundLoad 5, voice.wav>");
    EXPECT_EQ(scene.sound.bgmLowered, 1);
    scene.sound.bgmLowered = 0;
    // The checks above rely on this option being on by default.
    scene.options.lowerBgmUnderVoices = 0;
    Exec("<SoundPlay 7, voice.wav>");
    EXPECT_EQ(scene.sound.bgmLowered, 0);
}

TEST_F(SoundCommandsTest, PanMuteAndVolumeGoToTheChannelAndItsRecord) {
    Exec("<SoundPlay 2, se.wav>");
    struct Row {
        const char* side;
        // The lower-case row comes behind Center, so the pan stands at 0 before it: a name that
        // was not recognised would leave 0 and fail.
        int pan;
    } rows[] = {{"Left", -10000}, {"Right", 10000}, {"Center", 0}, {"left", -10000}};
    for (const Row& row : rows) {
        Exec(std::string("<SoundDir 2, ") + row.side + ">");
        EXPECT_EQ(Channel(2).Pan(), row.pan) << row.side;
        EXPECT_EQ(Record(2).pan, row.pan) << row.side;
    }

    Exec("<SoundMute 2, ON>");
    EXPECT_EQ(Record(2).mute, 1);
    EXPECT_EQ(Channel(2).Buffer().GetBuffer()->GetVolume(), kSilent);
    // A voice applies the options' levels again; the script's mute stays.
    Exec("<SoundPlay 4, voice.wav>");
    EXPECT_EQ(Channel(2).Buffer().GetBuffer()->GetVolume(), kSilent);
    Exec("<SoundMute 2, OFF>");
    EXPECT_EQ(Record(2).mute, 0);

    Exec("<SoundVolume 2, 500>");
    EXPECT_EQ(Channel(2).VolumeC(), 0);
    EXPECT_EQ(Record(2).volume, 0) << "the record holds the clamped level";
    Exec("<SoundVolume 2, -20000, 1000>");
    EXPECT_TRUE(Channel(2).IsSweeping());
    // The record takes the clamped target at once, while the channel needs 1000 ms to get there.
    EXPECT_EQ(Record(2).volume, kSilent);
    Fade(2, 500);
    // From 0 to -10000 the middle is -5000; a sweep to the unclamped -20000 would already be at
    // -10000 here.
    EXPECT_EQ(Channel(2).VolumeC(), -5000) << "half way to the clamped target";
    // Without a length the level is set at once, even with the sweep only half done.
    Exec("<SoundVolume 2, -3000>");
    EXPECT_EQ(Channel(2).VolumeC(), -3000);
}

TEST_F(SoundCommandsTest, ALoadStartsTheRecordAfreshAndRefusesNamesThatDoNotFit) {
    Exec("<SoundPlay 2, se.wav>");
    // Each of these commands moves a field away from its starting value, so the load below has
    // something to reset.
    Exec("<SoundVolume 2, -2000>");
    Exec("<SoundDir 2, Left>");
    Exec("<SoundMute 2, ON>");
    Exec("<SoundLoopPos 2, 100>");
    Exec("<SoundLoad 2, se.wav>");
    EXPECT_EQ(Record(2).volume, 0);
    EXPECT_EQ(Record(2).pan, 0);
    EXPECT_EQ(Record(2).mute, 0);
    EXPECT_EQ(Record(2).loopPoint, 0);
    EXPECT_EQ(Channel(2).VolumeC(), 0);

    // 32 bytes do not fit the record's field with its terminator: nothing happens, once logged.
    const std::string longName(28, 'a');
    // The file exists under the long name, so only the length of the name can be the reason for
    // the refusal.
    files_[longName + ".wav"] = files_["se.wav"];
    Exec("<SoundPlay 2, " + longName + ".wav>");
    Exec("<SoundPlay 2, " + longName + ".wav>");
    EXPECT_EQ(platform::FieldText(Record(2).file), "se.wav");
    EXPECT_EQ(Channel(2).FileName(), "se.wav");
    // Two refused plays leave a single message.
    EXPECT_EQ(log, std::vector<std::string>{scene_texts::kSoundNameTooLong});
    // 31 bytes fit.
    files_[longName + ".og"] = files_["se.wav"];
    Exec("<SoundPlay 2, " + longName + ".og>");
    EXPECT_EQ(platform::FieldText(Record(2).file), longName + ".og");

    // A sound that cannot be read leaves the channel empty; the record still has the name.
    Exec("<SoundPlay 3, missing.wav>");
    EXPECT_FALSE(Channel(3).HasSound());
    // The name is recorded before the read is tried, unlike a name that is too long, which leaves
    // the record as it was.
    EXPECT_EQ(platform::FieldText(Record(3).file), "missing.wav");
}

TEST_F(SoundCommandsTest, SoundInitReleasesOneChannelOrAllAndIgnoresOtherNumbers) {
    Exec("<SoundPlay 2, se.wav>");
    Exec("<SoundPlay 3, se.wav>");
    Exec("<SoundInit 9>");
    Exec("<SoundPlay 9, se.wav>");
    // A negative number is out of range like 9 and does not mean ALL.
    Exec("<SoundInit -1>");
    EXPECT_TRUE(Channel(2).HasSound());
    EXPECT_TRUE(Channel(3).HasSound());
    Exec("<SoundInit 2>");
    EXPECT_FALSE(Channel(2).HasSound());
    EXPECT_EQ(platform::FieldText(Record(2).file), "");
    EXPECT_TRUE(Channel(3).HasSound());
    Exec("<SoundInit ALL>");
    EXPECT_FALSE(Channel(3).HasSound());
    // The record of the music starts with its loop on, so a 0 here shows that even this default is
    // cleared.
    EXPECT_EQ(Record(0).loop, 0) << "every record is cleared whole";
}

TEST_F(SoundCommandsTest, AWaitRecordsWhetherItsLineIsSpoken) {
    // The stub answers "wait", so each step ends at a KW tag: the first with the voice playing,
    // the second after SoundInit has released its channel.
    scene.commands.Set(Command::KW, [](SceneContext&, const TagArgs&) { return 1; });
    scene.AddScript("main.txt",
                    "<SoundPlay 4, voice.wav>こんにちは。<KW><SoundInit 4>またね。<KW>");
    scene.Start("main.txt");
    CScriptRunner::Step(scene.ctx);
    EXPECT_EQ(scene.advance.voiceOnLine, 1);
    CScriptRunner::Step(scene.ctx);
    EXPECT_EQ(scene.advance.voiceOnLine, 0);
}

// The play as a whole: the music on the left is lowered while the voice on the right speaks,
// and comes back once the voice has ended.
TEST(SoundPlayTest, TheMusicGoesDownUnderAVoiceAndComesBack) {
    PlayFixture fixture;
    CQLMWindow window;
    CSoundManager manager;
    ASSERT_EQ(manager.Init(window), 0);
    const std::map<std::string, Bytes> files = SoundFiles();
    fixture.play.sound.SetReader(SoundReader(files));
    fixture.AddScript("main.txt", "<KW>");
    fixture.play.BeginPlay({}, {});
    fixture.play.Options().bgmVolume = 10;
    CScenePlay& play = fixture.play;
    // Side 0 is the left, where only the music plays once the two are panned apart, so the voice
    // cannot disturb the measurement.
    auto heardMusic = [&] {
        return scene_test::HeardLevel(fixture.Backend().audio().Output(), 0, kAmplitude);
    };

    play.ExecCommand("<SoundPlay 0, bgm.ogg>");
    play.ExecCommand("<SoundDir 0, Left>");
    for (int i = 0; i < 4; ++i)
        fixture.Frame();
    EXPECT_NEAR(heardMusic(), 0, 30);

    play.ExecCommand("<SoundPlay 4, voice.wav>");
    play.ExecCommand("<SoundDir 4, Right>");
    EXPECT_EQ(play.sound.bgmLowered, 1);
    // The lowered music plays at 95 percent, which is level -500.
    EXPECT_EQ(play.sound.Channel(0).ComputeVolume(), -500);
    for (int i = 0; i < 10; ++i)
        fixture.Frame();
    EXPECT_NEAR(heardMusic(), -500, 30);
    EXPECT_NEAR(scene_test::HeardLevel(fixture.Backend().audio().Output(), 1, kAmplitude), 0, 30);

    // These frames carry the clock past the end of the 1000 ms voice, and the music is raised
    // without any command.
    for (int i = 0; i < 30; ++i)
        fixture.Frame();
    EXPECT_EQ(play.sound.bgmLowered, 0);
    EXPECT_NEAR(heardMusic(), 0, 30);
}

// An advance stops the voices when the player asks for it.
TEST(SoundPlayTest, AnAdvanceStopsTheVoices) {
    PlayFixture fixture;
    CQLMWindow window;
    CSoundManager manager;
    ASSERT_EQ(manager.Init(window), 0);
    const std::map<std::string, Bytes> files = SoundFiles();
    fixture.play.sound.SetReader(SoundReader(files));
    fixture.AddScript("main.txt", "<KW>");
    fixture.play.BeginPlay({}, {});
    CScenePlay& play = fixture.play;
    // The voice is started anew in each round, so the second does not depend on what the first
    // left playing.
    for (int stop : {0, 1}) {
        play.Options().stopVoicesOnAdvance = stop;
        play.ExecCommand("<SoundPlay 5, voice.wav>");
        play.OnAdvance();
        EXPECT_EQ(play.sound.Channel(5).IsPlaying(), stop ? 0 : 1) << stop;
    }
}

}  // namespace
