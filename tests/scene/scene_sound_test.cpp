/*
 * Plays tones from an in-memory archive through the scenario's and the system's channel sets and
 * checks which channels sound and how loud. Options, the lowering of the music, the panic hook and
 * mutes all meet in ApplyVolumes, and Heard reads the outcome from the device buffer. That buffer
 * belongs to a loaded sound, so a test loads before it listens. The rest covers voices, the
 * backlog, system sounds, resets and the stored form of a channel record.
 */
#include "scene/scene_sound.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/byte_io.h"
#include "engine/qlm_window.h"
#include "engine/sound_manager.h"
#include "game/debug_viewers.h"
#include "game/option_block.h"
#include "platform/headless/headless_backend.h"
#include "platform/text.h"
#include "tests/engine/sound_fixtures.h"

namespace {

using sound_fixtures::Bytes;

constexpr int kSilent = CSoundProcess::kSilent;

// Both channel sets over a sound archive in memory, with the player's options.
class SceneSoundTest : public ::testing::Test {
protected:
    SceneSoundTest() {
        EXPECT_EQ(manager_.Init(window_), 0);
        files_["tone.wav"] = sound_fixtures::ToneWav(22050, 1, 16, 3000);
        files_["short.wav"] = sound_fixtures::ToneWav(22050, 1, 16, 300);
        files_["voice.ogg"] = sound_fixtures::ToneOgg(22050, 1, 1500);
        sound.Attach(&options, [this](std::string_view message, std::string_view detail) {
            log.push_back(std::string(message) + " [" + std::string(detail) + "]");
        });
        // Names missing from the map give false, which is how the tests ask for a sound that
        // cannot be loaded. The bytes are copied, so one tone can be loaded into many channels.
        sound.SetReader([this](std::string_view name, std::vector<uint8_t>& bytes) {
            const auto it = files_.find(std::string(name));
            if (it == files_.end())
                return false;
            bytes = it->second;
            return true;
        });
        sound.setMovieVolume = [this](int volume) { movieVolume = volume; };
        sound.panicActive = [this] { return panic; };
        sound.Create();
    }

    // Every channel of both sets holding a sound.
    void LoadAll() {
        // A failed ASSERT leaves just this helper: the test is marked as failed, but its caller
        // carries on.
        for (int n = 0; n < CSceneSound::kChannelCount; ++n) {
            ASSERT_EQ(sound.Channel(n).Load("tone.wav", 1), 1);
            ASSERT_EQ(sound.GetSystemChannel(n)->Load("tone.wav", 1), 1);
        }
    }
    // What the device plays channel `channel` at: its combined level, or silence when muted.
    static int Heard(CSoundProcess& channel) { return channel.Buffer().GetBuffer()->GetVolume(); }

    // Members are built in this order, so the headless backend is installed before the window and
    // the sound manager exist.
    platform::headless::HeadlessBackend& backend_ = platform::headless::InstallHeadless();
    CQLMWindow window_;
    CSoundManager manager_;
    std::map<std::string, Bytes> files_;
    OptionBlock options;
    CSceneSound sound;
    std::vector<std::string> log;
    // Starts at 1, which is none of the attenuations in the level table (-10000 to 0), so a hook
    // that was not called cannot pass for a volume.
    int movieVolume = 1;
    bool panic = false;
};

TEST_F(SceneSoundTest, ChannelTypesAndTheLevelTable) {
    // Channels 0 and 1 are music, 2 and 3 effects, and 4 to 8 voices. The tests below pick their
    // channels by this split.
    const int types[] = {0, 0, 2, 2, 1, 1, 1, 1, 1};
    for (int n = 0; n < 9; ++n)
        EXPECT_EQ(CSceneSound::ChannelType(n), types[n]) << n;
    EXPECT_EQ(CSceneSound::ChannelType(9), -1);
    EXPECT_EQ(sound.GetSystemChannel(9), nullptr);
    EXPECT_EQ(sound.GetSystemChannel(-1), nullptr);

    const int attenuation[] = {-10000, -5000, -4000, -3000, -2000, -1250,
                               -750,   -500,  -250,  0,     0,     0};
    for (int level = 0; level < 12; ++level)
        EXPECT_EQ(CSceneSound::LevelToAttenuation(level), attenuation[level]) << level;
    // A level below the table gives 0, as does one above it. Out of range therefore means full
    // volume and not silence.
    EXPECT_EQ(CSceneSound::LevelToAttenuation(-1), 0);
}

TEST_F(SceneSoundTest, EachPlayNamesItsNineChannelsInTheSoundViewerAfresh) {
    CViewerSound viewer;
    sound.SetViewer(&viewer);
    // The fixture already created the channels once, without a viewer. Two more rounds must leave
    // nine names, not eighteen.
    sound.Create();
    sound.Create();
    ASSERT_EQ(viewer.GetChannelCount(), CSceneSound::kChannelCount);
    for (int n = 0; n < CSceneSound::kChannelCount; ++n)
        EXPECT_EQ(viewer.GetChannelName(n), platform::Utf8ToCp932("テストサウンド ")) << n;
}

TEST_F(SceneSoundTest, TheOptionsBecomeEachChannelsLevels) {
    struct Row {
        const char* meaning;
        void (*set)(OptionBlock&);
        // The levels expected on scenario channels 0 and 1, 2 and 4, then on system channels 1 and
        // 4. With the defaults they come straight from the level table: 7 gives -500, 8 gives -250
        // and 10 gives 0.
        int scenarioBgm, scenarioSe, scenarioVoice, systemBgm, systemVoice;
    } rows[] = {
        {"defaults: BGM 7, SE 8, voices 10", [](OptionBlock&) {}, -500, -250, 0, -500, 0},
        {"master 0 silences every channel of both sets", [](OptionBlock& o) { o.masterVolume = 0; },
         kSilent, kSilent, kSilent, kSilent, kSilent},
        {"master 9 and BGM 9 play the music at full volume",
         [](OptionBlock& o) { o.bgmVolume = 9; }, 0, -250, 0, 0, 0},
        {"BGM 10 also plays at full volume", [](OptionBlock& o) { o.bgmVolume = 10; }, 0, -250, 0,
         0, 0},
        {"master 3 keeps 34 percent (-6666 as a percentage truncates to -66)",
         [](OptionBlock& o) {
             // With BGM at 10 the music adds nothing of its own, so -6600 is the master's share
             // alone. The effects keep 34 percent of their -250, which is -85, and so end at
             // -6685.
             o.masterVolume = 3;
             o.bgmVolume = 10;
         },
         -6600, -6685, -6600, -6600, -6600},
        {"the per-voice level of voice 0", [](OptionBlock& o) { o.voiceVolumes[0] = 4; }, -500,
         -250, -2000, -500, -2000},
        {"the general voice level leaves the scenario's voices alone",
         [](OptionBlock& o) { o.voiceVolume = 1; }, -500, -250, 0, -500, 0},
        {"all mute mutes every channel of both sets", [](OptionBlock& o) { o.allMute = 1; },
         kSilent, kSilent, kSilent, kSilent, kSilent},
        {"voice mute mutes the scenario's voices whatever their own settings",
         [](OptionBlock& o) { o.voicesOff = 1; }, -500, -250, kSilent, -500, 0},
        {"BGM mute", [](OptionBlock& o) { o.bgmMute = 1; }, kSilent, -250, 0, kSilent, 0},
        {"the mute of voice 0", [](OptionBlock& o) { o.voiceMutes[0] = 1; }, -500, -250, kSilent,
         -500, kSilent},
    };
    LoadAll();
    for (const Row& row : rows) {
        // Each row changes the defaults and not what the row before it left, so the rows can be
        // read and reordered on their own.
        options.Reset();
        row.set(options);
        sound.ApplyVolumes();
        EXPECT_EQ(Heard(sound.Channel(0)), row.scenarioBgm) << row.meaning;
        EXPECT_EQ(Heard(sound.Channel(1)), row.scenarioBgm) << row.meaning;
        EXPECT_EQ(Heard(sound.Channel(2)), row.scenarioSe) << row.meaning;
        EXPECT_EQ(Heard(sound.Channel(4)), row.scenarioVoice) << row.meaning;
        EXPECT_EQ(Heard(*sound.GetSystemChannel(1)), row.systemBgm) << row.meaning;
        EXPECT_EQ(Heard(*sound.GetSystemChannel(4)), row.systemVoice) << row.meaning;
        EXPECT_EQ(movieVolume, row.systemBgm)
            << "the movie follows system channel 1: " << row.meaning;
    }
}

TEST_F(SceneSoundTest, TheMusicIsLoweredUnderAVoiceAndThePanicCoverMutesTheCategories) {
    LoadAll();
    // At level 10 the music has no attenuation of its own, so the -500 heard below is the lowering
    // alone.
    options.bgmVolume = 10;
    sound.bgmLowered = 1;
    sound.ApplyVolumes();
    EXPECT_EQ(Heard(sound.Channel(0)), -500);
    EXPECT_EQ(Heard(*sound.GetSystemChannel(0)), 0) << "only the scenario's music goes down";
    sound.bgmLowered = 0;
    sound.ApplyVolumes();
    EXPECT_EQ(Heard(sound.Channel(0)), 0);

    // The hook is asked during the apply, so the cover takes effect with the next ApplyVolumes and
    // not when the flag changes.
    panic = true;
    sound.ApplyVolumes();
    for (int n : {0, 2, 4})
        EXPECT_EQ(Heard(sound.Channel(n)), kSilent) << n;
    EXPECT_EQ(Heard(*sound.GetSystemChannel(2)), kSilent);

    // The script's own mute of a channel survives the next apply.
    panic = false;
    // The mute is set in the record and on the channel. By now neither the panic cover nor an
    // option mutes the effects, so the apply has a reason to open the channel and must still leave
    // it closed.
    sound.Record(2).mute = 1;
    sound.Channel(2).SetMuteB(1);
    sound.ApplyVolumes();
    EXPECT_EQ(Heard(sound.Channel(2)), kSilent);
}

TEST_F(SceneSoundTest, OnlyAVoiceThatDoesNotLoopCountsAsPlaying) {
    CSoundProcess& voice = sound.Channel(5);
    ASSERT_EQ(voice.Load("short.wav", 1), 1);
    EXPECT_FALSE(sound.IsVoicePlaying());
    voice.Play(1);
    EXPECT_FALSE(sound.IsVoicePlaying()) << "a looping voice is no line";
    voice.Stop();
    ASSERT_EQ(voice.Load("short.wav", 1), 1);
    voice.Play(0);
    EXPECT_TRUE(sound.IsVoicePlaying());
    // The tone lasts 300 ms, so 400 ms on the backend's clock takes it past its end without any
    // real waiting.
    backend_.clock().Advance(400);
    EXPECT_FALSE(sound.IsVoicePlaying()) << "it has ended";

    ASSERT_EQ(sound.Channel(0).Load("tone.wav", 1), 1);
    sound.Channel(0).Play(0);
    EXPECT_FALSE(sound.IsVoicePlaying()) << "music is no voice";

    voice.Play(0);
    // Stopping the voices also unloads them, which is why HasSound is checked and not just
    // IsPlaying. The music keeps its sound.
    sound.StopVoices();
    EXPECT_FALSE(voice.HasSound());
    EXPECT_TRUE(sound.Channel(0).HasSound());
}

TEST_F(SceneSoundTest, TheBacklogsVoicesPlayAgainAtTheirLevels) {
    // Backlog voice n plays on channel 4 + n, so voice 1 is channel 5 with level 5, which the
    // table turns into -1250. Voice 2 has no file, and its channel 6 must end up empty.
    options.voiceVolumes[1] = 5;
    sound.Backlog().SetBacklogVoice(1, "voice.ogg");
    sound.Backlog().SetBacklogVoice(2, "missing.ogg");
    // What channel 6 held before must not play in place of the missing voice.
    ASSERT_EQ(sound.Channel(6).Load("tone.wav", 1), 1);
    sound.ReplayVoices();
    EXPECT_EQ(sound.Channel(5).IsPlaying(), 1);
    EXPECT_EQ(Heard(sound.Channel(5)), -1250);
    EXPECT_EQ(sound.Channel(6).IsPlaying(), 0);
    EXPECT_FALSE(sound.Channel(6).HasSound());
    EXPECT_EQ(sound.bgmLowered, 1);
}

TEST_F(SceneSoundTest, SystemSoundsPlayFadeStopAndPause) {
    EXPECT_EQ(sound.PlaySystemSound(9, "voice.ogg", 0, 0), 0);
    EXPECT_EQ(sound.PlaySystemSound(2, "missing.ogg", 0, 0), 0);
    // Level 6 stands for -750. The test does not call ApplyVolumes, so hearing that level shows
    // that PlaySystemSound brought the volumes up to date itself.
    options.seVolume = 6;
    ASSERT_EQ(sound.PlaySystemSound(2, "voice.ogg", 1, 0), 1);
    EXPECT_EQ(sound.IsSystemSoundPlaying(2), 1);
    EXPECT_EQ(Heard(*sound.GetSystemChannel(2)), -750) << "the volumes apply before it plays";
    // A failed load plays nothing, not the channel's old sound.
    EXPECT_EQ(sound.PlaySystemSound(2, "missing.ogg", 1, 0), 0);
    EXPECT_EQ(sound.IsSystemSoundPlaying(2), 0);

    ASSERT_EQ(sound.PlaySystemSound(3, "voice.ogg", 1, 1000), 1);
    EXPECT_EQ(Heard(*sound.GetSystemChannel(3)), kSilent) << "a fade-in starts from silence";
    EXPECT_TRUE(sound.GetSystemChannel(3)->IsFading());
    // The call is a toggle: the first one pauses the sound and the second lets it go on.
    EXPECT_EQ(sound.PauseSystemSound(3), 1);
    EXPECT_EQ(sound.IsSystemSoundPlaying(3), 0);
    sound.PauseSystemSound(3);
    EXPECT_EQ(sound.IsSystemSoundPlaying(3), 1);
    // With a fade time the channel keeps its sound while it fades; with 0 it is unloaded at once.
    sound.StopSystemSound(3, 500);
    EXPECT_TRUE(sound.GetSystemChannel(3)->IsFading());
    sound.StopSystemSound(3, 0);
    EXPECT_FALSE(sound.GetSystemChannel(3)->HasSound());
}

TEST_F(SceneSoundTest, AResetKeepsOnlyTheMusicOfAGalleryOrDemoReplay) {
    struct Row {
        int mode;
        bool kept;
    } rows[] = {{0, false}, {1, true}, {2, false}, {5, true}, {6, false}};
    for (const Row& row : rows) {
        // Loaded anew for each mode, because the reset before it emptied the channels. Only system
        // channel 1 may survive, in modes 1 and 5; the scenario's channels are cleared in all of
        // them.
        LoadAll();
        sound.ResetChannels(row.mode);
        for (int n = 0; n < 9; ++n) {
            EXPECT_FALSE(sound.Channel(n).HasSound()) << row.mode << " " << n;
            EXPECT_EQ(sound.GetSystemChannel(n)->HasSound(), n == 1 && row.kept)
                << row.mode << " " << n;
        }
    }
}

TEST_F(SceneSoundTest, ARecordIs64BytesInItsFieldOrderAndTheMusicRecordsLoop) {
    for (int n = 0; n < 9; ++n)
        EXPECT_EQ(sound.Record(n).loop, n < 2 ? 1 : 0) << n;
    // Each number is different, so two fields written in the wrong order would show. The name
    // takes 32 bytes and eight 4-byte ints follow, which makes 64.
    SoundChannelRecord record;
    platform::CopyBounded(record.file, "bgm.ogg");
    record.playing = 1;
    record.paused = 2;
    record.loop = 3;
    record.mute = 4;
    record.silenced = 5;
    record.loopPoint = 6000;
    record.volume = -2000;
    record.pan = -10000;
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    record.Write(out);
    ASSERT_EQ(bytes.size(), SoundChannelRecord::kSize);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "bgm.ogg");
    const struct {
        size_t offset;
        int value;
    } fields[] = {{32, 1}, {36, 2},    {40, 3},     {44, 4},
                  {48, 5}, {52, 6000}, {56, -2000}, {60, -10000}};
    for (const auto& field : fields) {
        // A new reader for each field, since skipping and reading move it on. The offsets count
        // from the start of the record.
        ByteReader in(bytes);
        int32_t value = 0;
        in.Skip(field.offset);
        in.ReadI32(value);
        EXPECT_EQ(value, field.value) << field.offset;
    }
    SoundChannelRecord back;
    ByteReader in(bytes);
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back.pan, -10000);
    EXPECT_EQ(platform::FieldText(back.file), "bgm.ogg");
    // One byte short of a record, so the last field, the pan, cannot be read whole and the read
    // must fail.
    ByteReader shortInput(std::span<const uint8_t>(bytes.data(), 63));
    EXPECT_FALSE(back.Read(shortInput));
}

}  // namespace
