/*
 * Plays sound on two sets of channels that share one numbering: channels_ for the scenario and
 * systemChannels_ for system sounds. The channel number decides the category, and the category
 * decides which option level and mute apply. ApplyVolumes is where options, script mutes, the
 * panic state and the lowered music come together, so a change to any of them is heard only after
 * it runs. The play methods therefore load a sound first, apply the volumes next and start
 * playback last.
 */
#include "scene/scene_sound.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/byte_io.h"
#include "game/debug_viewers.h"
#include "game/option_block.h"
#include "velmora_scene/viewer_texts.h"

namespace {

constexpr int kSilent = CSoundProcess::kSilent;
// The music under a voice keeps 5 percent of the way to silence: level 10 becomes -500.
constexpr int kLoweredPercent = 5;

// A category's option level and mute.
struct Category {
    int level;
    int mute;
};

// The master level: 9 is full, 0 silent.
int MasterVolume(const OptionBlock& options) {
    // Multiplies before dividing, since a level difference below 9 divided first would give 0.
    // Level 9 gives 0, level 5 gives -4444 and level 0 gives -10000.
    return (options.masterVolume - 9) * 10000 / 9;
}

}  // namespace

// The file field is written in full, followed by eight 32-bit values. Read takes them in the same
// order, so the two lists must change together, and kSize with them.
void SoundChannelRecord::Write(ByteWriter& out) const {
    out.WriteBytes(file.data(), file.size());
    for (int v : {playing, paused, loop, mute, silenced, loopPoint, volume, pan})
        out.WriteI32(v);
}

bool SoundChannelRecord::Read(ByteReader& in) {
    // Checked before the first read, so input that is too short leaves the record as it was.
    if (in.Remaining() < kSize)
        return false;
    in.ReadBytes(file.data(), file.size());
    for (int* v : {&playing, &paused, &loop, &mute, &silenced, &loopPoint, &volume, &pan})
        in.ReadI32(*v);
    return true;
}

CSceneSound::CSceneSound() = default;

// Only the pointer to the options is kept, so they must outlive this object; later edits to them
// are picked up by the next ApplyVolumes.
void CSceneSound::Attach(const OptionBlock* options, game::ErrorLog log) {
    options_ = options;
    log_ = std::move(log);
}

void CSceneSound::SetReader(const game::ArchiveReader& readSound) {
    for (CSoundProcess& channel : channels_)
        channel.SetReader(readSound);
    for (CSoundProcess& channel : systemChannels_)
        channel.SetReader(readSound);
}

// Channels 0 and 1 are music, 2 and 3 sound effects, 4 to 8 voices.
int CSceneSound::ChannelType(int n) {
    static constexpr int kTypes[kChannelCount] = {
        kBgm, kBgm, kSoundEffect, kSoundEffect, kVoice, kVoice, kVoice, kVoice, kVoice};
    return IsChannel(n) ? kTypes[n] : -1;
}

// Level 0 gives -10000, 5 gives -1250, and both 9 and 10 give 0. A level outside the table also
// gives 0, which is no attenuation.
int CSceneSound::LevelToAttenuation(int level) {
    static constexpr int kTable[] = {-10000, -5000, -4000, -3000, -2000, -1250,
                                     -750,   -500,  -250,  0,     0};
    if (level < 0 || level >= static_cast<int>(std::size(kTable)))
        return 0;
    return kTable[level];
}

void CSceneSound::Create() {
    channelRecords_ = {};
    // Music loops unless the script says otherwise.
    for (int n = 0; n < kChannelCount; ++n)
        channelRecords_[n].loop = ChannelType(n) == kBgm ? 1 : 0;
    records_ = kChannelCount;
    bgmLowered = 0;
    if (viewer_) {
        viewer_->ClearChannels();
        const std::string name = std::string(viewer_texts::kTestSound) + ' ';
        for (int n = 0; n < kChannelCount; ++n)
            viewer_->AddChannel(name);
    }
}

void CSceneSound::ResetChannels(int extrasMode) {
    constexpr int kCgGallery = 1;
    constexpr int kDemo = 5;
    constexpr int kExtrasMusicChannel = 1;
    for (CSoundProcess& channel : channels_)
        channel.Reset();
    for (int n = 0; n < kChannelCount; ++n) {
        // In these two modes system channel 1 is passed over, so what it is playing carries on
        // through the reset.
        if (n == kExtrasMusicChannel && (extrasMode == kCgGallery || extrasMode == kDemo))
            continue;
        systemChannels_[n].Reset();
    }
    // Only the count drops to 0; the contents of the records stay until Create clears them.
    records_ = 0;
}

// Recomputes every channel of both sets from scratch, so it can be called after any change and as
// often as needed. Without options it leaves the channels as they are.
void CSceneSound::ApplyVolumes() {
    if (!options_)
        return;
    const OptionBlock& o = *options_;
    const int master = MasterVolume(o);
    // An empty panicActive counts as no panic. It is asked once, so all channels of this pass see
    // the same answer.
    const int panic = panicActive && panicActive() ? 1 : 0;
    // The category of channel n of either set; the scenario's voices also hear the one switch
    // that mutes every voice.
    auto category = [&o](int n, bool scenario) -> Category {
        switch (ChannelType(n)) {
            case kBgm:
                return {o.bgmVolume, o.bgmMute};
            case kSoundEffect:
                return {o.seVolume, o.seMute};
            default: {
                // Turns the channel number into an index into the per-voice options, the first
                // voice channel being entry 0.
                const int k = n - kFirstVoiceChannel;
                if (scenario && o.voicesOff)
                    return {o.voiceVolume, 1};
                return {o.voiceVolumes[k], o.voiceMutes[k]};
            }
        }
    };
    auto apply = [&](CSoundProcess& channel, int attenuation, int mute) {
        // Stage A, the master level and the all-mute switch, reaches every channel of both sets.
        channel.SetMuteA(o.allMute);
        channel.SetVolumeA(master);
        channel.SetMuteB(mute);
        channel.SetVolumeB(attenuation);
    };
    for (int n = 0; n < kChannelCount; ++n) {
        const Category c = category(n, true);
        int attenuation = LevelToAttenuation(c.level);
        if (ChannelType(n) == kBgm && bgmLowered) {
            // Moves the level toward silence in proportion to the distance left: level 5 goes from
            // -1250 to -1687, and a level already at silence stays there.
            attenuation += (kSilent - attenuation) * kLoweredPercent / 100;
            attenuation = std::clamp(attenuation, kSilent, 0);
        }
        // The script's own mute of the channel holds whatever the options say.
        apply(channels_[n], attenuation, c.mute || panic || channelRecords_[n].mute);
    }
    for (int n = 0; n < kChannelCount; ++n) {
        const Category c = category(n, false);
        // System voices stay audible during panic, while system music and effects are muted; in
        // the scenario set panic mutes every channel.
        const bool coveredByPanic = ChannelType(n) != kVoice;
        apply(systemChannels_[n], LevelToAttenuation(c.level), c.mute || (coveredByPanic && panic));
    }
    if (setMovieVolume) {
        // The movie follows system channel 1. This comes after the loops so that the channel
        // already carries the new levels, and a mute at either stage silences the movie.
        CSoundProcess& movieChannel = systemChannels_[1];
        const bool muted = movieChannel.MuteA() || movieChannel.MuteB();
        setMovieVolume(muted ? kSilent : movieChannel.ComputeVolume());
    }
}

bool CSceneSound::IsVoicePlaying() {
    for (int n = kFirstVoiceChannel; n < kChannelCount; ++n) {
        // A looping voice is a sound of the scene, not a line: nothing waits for it.
        if (channels_[n].IsPlaying() && !channels_[n].IsLooping())
            return true;
    }
    return false;
}

void CSceneSound::LowerBgmForVoice() {
    if (options_ && options_->lowerBgmUnderVoices == 1) {
        bgmLowered = 1;
        ApplyVolumes();
    }
}

// Leaves bgmLowered as it is, so the music stays lowered until the flag is cleared and
// ApplyVolumes runs again.
void CSceneSound::StopVoices() {
    for (int n = kFirstVoiceChannel; n < kChannelCount; ++n)
        channels_[n].Reset();
}

// Works in two passes: all voices are loaded before the volumes are set, and only then does
// playback start, so loading one voice does not delay another already sounding. backlog_ must be
// set before the call.
void CSceneSound::ReplayVoices() {
    bool any = false;
    for (int k = 0; k < BacklogVoices::kVoiceCount; ++k) {
        const std::string name(backlog_->CurrentVoice(k));
        if (name.empty())
            continue;
        CSoundProcess& channel = channels_[kFirstVoiceChannel + k];
        // Without the new sound the channel would replay whatever it held before.
        if (!channel.LoadStream(name)) {
            channel.Reset();
            continue;
        }
        any = true;
    }
    // With nothing loaded the music is not lowered, as there is no voice to make room for.
    if (!any)
        return;
    if (options_ && options_->lowerBgmUnderVoices == 1)
        bgmLowered = 1;
    ApplyVolumes();
    for (int k = 0; k < BacklogVoices::kVoiceCount; ++k) {
        CSoundProcess& channel = channels_[kFirstVoiceChannel + k];
        // A channel whose load failed was reset above and is skipped here by HasSound.
        if (!backlog_->CurrentVoice(k).empty() && channel.HasSound())
            channel.Play(0);
    }
}

int CSceneSound::PlaySystemSound(int n, std::string_view file, int loop, int fadeMs) {
    CSoundProcess* channel = GetSystemChannel(n);
    if (!channel)
        return 0;
    // Without the new sound the channel would play whatever it held before.
    if (!channel->LoadStream(file)) {
        channel->Reset();
        return 0;
    }
    // Levels and the fade are set before Play, so the sound does not begin at the channel's
    // previous volume.
    ApplyVolumes();
    if (fadeMs != 0)
        channel->FadeIn(fadeMs, 1);
    channel->Play(loop);
    return 1;
}

// With ms at 0 the channel is reset at once; otherwise it fades over that time. The result 1 means
// the channel exists, not that it has already fallen silent.
int CSceneSound::StopSystemSound(int n, int ms) {
    CSoundProcess* channel = GetSystemChannel(n);
    if (!channel)
        return 0;
    if (ms == 0)
        channel->Reset();
    else
        channel->FadeOutAndStop(ms, 1);
    return 1;
}

int CSceneSound::PauseSystemSound(int n) {
    CSoundProcess* channel = GetSystemChannel(n);
    return channel ? channel->TogglePause() : 0;
}

int CSceneSound::IsSystemSoundPlaying(int n) {
    CSoundProcess* channel = GetSystemChannel(n);
    return channel ? channel->IsPlaying() : 0;
}

// The line break between the parts keeps different pairs apart: "ab" with "c" and "a" with "bc"
// would otherwise share a key. The key is stored before log_ is tested, so a pair seen while no
// log is set counts as reported.
void CSceneSound::ReportOnce(std::string_view message, std::string_view detail) {
    std::string key(message);
    key += '\n';
    key += detail;
    if (reported_.insert(std::move(key)).second && log_)
        log_(message, detail);
}
